// What the user is told, and that nothing is lost, when a call the program
// relies on fails: the clipboard cannot be read back after the grab, and a
// setting cannot be written. The calls are made to fail from outside, at
// their entry, as the system would fail them; the program is not changed.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "breakpoint_watch.h"
#include "capture/hotkey/frmHotkey_design.h"
#include "capture_fixture.h"
// After windows.h, whose types it uses.
#include <commctrl.h>

namespace e2e {
namespace {

using FailurePathTest = CaptureTest;

// Something a handle can never be: the call fails as with a handle gone.
constexpr std::uintptr_t kNoHandle = 0;

bool ClipboardHoldsABitmap() {
    if (!OpenClipboardPatiently(nullptr)) return false;
    const bool held = ::IsClipboardFormatAvailable(CF_BITMAP) != FALSE;
    ::CloseClipboard();
    return held;
}

TEST_F(FailurePathTest, AClipboardThatCannotBeReadBackSavesNothingAndSaysSo) {
    struct Case {
        const char* what;
        BreakpointWatch::Function function;
        // At each call of the function: what the other side does.
        std::function<void(int call, BreakpointWatch::Arguments&)> interfere;
        const wchar_t* said;
        bool captureOnClipboard;
    };
    const Case cases[] = {
        {"the clipboard cannot be opened again",
         {L"user32.dll", "OpenClipboard"},
         [](int call, BreakpointWatch::Arguments& arguments) {
             // The grab's own opening goes through; every one after it fails.
             if (call > 0) arguments[0] = 1;
         },
         L"could not be opened again to read it back", true},
        {"another program takes the clipboard before the read-back",
         {L"user32.dll", "OpenClipboard"},
         [](int call, BreakpointWatch::Arguments&) {
             if (call != 1) return;
             // Between the grab and the read-back, as another program would.
             if (::OpenClipboard(nullptr)) {
                 ::EmptyClipboard();
                 ::CloseClipboard();
             }
         },
         L"another program replaced it", false},
        {"the picture cannot be read from the clipboard",
         {L"user32.dll", "GetClipboardData"},
         [](int, BreakpointWatch::Arguments& arguments) {
             // A format nobody put there: no picture comes back.
             arguments[0] = 0xBFFF;
         },
         L"could not be read back from there", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> calls{0};
        {
            BreakpointWatch watch(glint_->pid(), {c.function},
                                  [&](HANDLE, std::size_t, BreakpointWatch::Arguments& arguments) {
                                      c.interfere(calls++, arguments);
                                  });
            ASSERT_TRUE(watch.Watching() && watch.Armed(0)) << watch.problem();
            PressCapture();
            std::wstring message;
            ASSERT_TRUE(Said(message));
            const std::wstring text = WithoutLineBreaks(message);
            EXPECT_NE(text.find(c.said), std::wstring::npos) << Narrow(text);
            EXPECT_NE(text.find(L"Nothing was saved"), std::wstring::npos) << Narrow(text);
            ASSERT_TRUE(glint_->Settled());
        }
        EXPECT_TRUE(directory_.Files().empty()) << "nothing written, not even a temporary file";
        EXPECT_EQ(ClipboardHoldsABitmap(), c.captureOnClipboard);
        EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"0"); }))
            << "the counter stays";
        // The next capture is whole: the failure left nothing behind.
        PressCapture();
        ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
        ExpectSavedPattern(L"ZenthaPix0.bmp");
        ASSERT_TRUE(DeleteSaved(L"ZenthaPix0.bmp"));
        EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"1"); }));
        CloseGlint();
        settings::Clear();
        StartGlint();
    }
}

// Every write of a setting fails while the watch is on.
class UnwritableSettings {
public:
    explicit UnwritableSettings(DWORD pid)
        : watch_(pid, {{L"advapi32.dll", "RegSetValueExW"}},
                 [this](HANDLE, std::size_t, BreakpointWatch::Arguments& arguments) {
                     arguments[0] = kNoHandle;
                     ++refused_;
                 }) {}
    ::testing::AssertionResult Ready() const {
        if (watch_.Watching() && watch_.Armed(0)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << watch_.problem();
    }
    int refused() const { return refused_; }

private:
    std::atomic<int> refused_{0};
    BreakpointWatch watch_;
};

TEST_F(FailurePathTest, AnOptionThatCannotBeStoredHoldsForNowAndSaysSo) {
    struct Case {
        const char* what;
        WORD item;  // the Options menu's access key
        const wchar_t* value;
        const wchar_t* said;
    } const cases[] = {
        {"the save format", 'P', L"SaveFormat", L"The save format is used from now on"},
        {"the capture area", 'G', L"CaptureArea", L"The capture area is used from now on"},
        {"the sound", 'S', L"CaptureSound", L"The sound setting holds for now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnwritableSettings unwritable(glint_->pid());
        ASSERT_TRUE(unwritable.Ready());
        ASSERT_TRUE(glint_->ChooseMenuItem('O', c.item));
        std::wstring message;
        ASSERT_TRUE(Said(message));
        const std::wstring text = WithoutLineBreaks(message);
        EXPECT_NE(text.find(c.said), std::wstring::npos) << Narrow(text);
        EXPECT_NE(text.find(L"could not be saved for the next start"), std::wstring::npos)
            << Narrow(text);
        EXPECT_GT(unwritable.refused(), 0);
        EXPECT_EQ(settings::Read(c.value), std::nullopt) << "nothing stored";
    }
    // The format holds for now: the capture is a PNG file.
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.png"));
}

TEST_F(FailurePathTest, AHotkeyThatCannotBeStoredLeavesTheOldKeyInForce) {
    using glint::frmHotkey_design::kForm;
    constexpr UINT kCtrlShift = MOD_CONTROL | MOD_SHIFT;
    ASSERT_TRUE(HotkeyIsTaken(kCtrlShift, VK_F12)) << "the default key is held";
    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'H'));
    const HWND window = glint_->WaitForTopWindow(kForm.name);
    ASSERT_NE(window, nullptr);
    const HWND box = ::FindWindowExW(window, nullptr, HOTKEY_CLASSW, nullptr);
    ::SendMessageW(box, HKM_SETHOTKEY, MAKEWORD(VK_F11, HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
    {
        UnwritableSettings unwritable(glint_->pid());
        ASSERT_TRUE(unwritable.Ready());
        ::PostMessageW(::FindWindowExW(window, nullptr, L"Button", L"OK"), BM_CLICK, 0, 0);
        const HWND dialog = glint_->WaitForDialog();
        ASSERT_NE(dialog, nullptr) << "the user is told";
        const std::wstring text = WithoutLineBreaks(Glint::DialogText(dialog));
        EXPECT_NE(text.find(L"Ctrl+Shift+F11"), std::wstring::npos) << Narrow(text);
        EXPECT_TRUE(Glint::Dismiss(dialog));
        EXPECT_GT(unwritable.refused(), 0);
    }
    // The window stays for another choice; closed, it gives the key in force back.
    ASSERT_TRUE(::IsWindowVisible(window));
    ::PostMessageW(::FindWindowExW(window, nullptr, L"Button", L"Cancel"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
    ASSERT_TRUE(glint_->Settled());
    EXPECT_TRUE(HotkeyIsTaken(kCtrlShift, VK_F12)) << "the old key stays in force";
    EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F11)) << "the new one is let go again";
    EXPECT_EQ(settings::Read(L"CaptureHotkey"), std::nullopt) << "nothing stored";
}

}  // namespace
}  // namespace e2e
