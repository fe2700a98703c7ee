// The capture hotkey: real key presses with another program's window in
// front, a key another program holds, and what the stored value may hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "capture_fixture.h"

namespace e2e {
namespace {

constexpr UINT kCtrlShift = MOD_CONTROL | MOD_SHIFT;

// The stand-in "game" covers the capture rectangle, in front, with the keyboard.
class HotkeyTest : public StandInTest {
protected:
    // In front as a click would put it: on top of the other windows, with
    // the keyboard (Wine activates a window of another process without
    // raising it).
    ::testing::AssertionResult GameInFront() {
        ::SetWindowPos(standIn_->window(), HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::SetForegroundWindow(standIn_->window());
        if (!WaitFor([&] { return standIn_->HasForegroundAndKeyboard(); }, 5s)) {
            return ::testing::AssertionFailure() << "the stand-in did not get the keyboard";
        }
        if (!IsAbove(standIn_->window(), glint_->main())) {
            return ::testing::AssertionFailure() << "the stand-in is not above the main window";
        }
        return ::testing::AssertionSuccess();
    }
    INT_PTR GameDeactivations() const {
        return reinterpret_cast<INT_PTR>(::GetPropW(standIn_->window(), L"Deactivations"));
    }
};

TEST_F(HotkeyTest, CapturesAndLeavesTheGameInFrontWithTheKeyboard) {
    ASSERT_TRUE(GameInFront());
    const INT_PTR deactivations = GameDeactivations();
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    ExpectSavedPattern(L"ZenthaPix0.bmp");
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard()) << "the game kept the foreground";
    EXPECT_EQ(GameDeactivations(), deactivations) << "and was never deactivated";
    EXPECT_TRUE(::IsWindowVisible(glint_->main()) && !::IsIconic(glint_->main()))
        << "the main window is back";
    ASSERT_TRUE(OpenClipboardPatiently(standIn_->window()));
    auto* bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    EXPECT_NE(bitmap, nullptr) << "the capture is on the clipboard";
    if (bitmap) {
        EXPECT_EQ(Mismatches(BitmapPixels(bitmap), expected_), "");
    }
    ::CloseClipboard();

    // The same naming and counter as the button.
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
    ASSERT_TRUE(Saved(L"ZenthaPix1.bmp"));
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
    PressCapture();
    EXPECT_TRUE(Saved(L"ZenthaPix2.bmp"));
    EXPECT_EQ(::GetForegroundWindow(), glint_->main()) << "the button still activates our window";
}

// At its opening place the main window's frame reaches into the bottom rows
// of the rectangle, so it is hidden for the capture; shown again, it goes
// back under the game instead of covering the game's bottom rows.
TEST_F(HotkeyTest, TheGameStaysAboveTheMainWindow) {
    ASSERT_TRUE(FrameReachesIntoTheRectangle(glint_->main()));
    ASSERT_TRUE(GameInFront());
    ASSERT_TRUE(IsAbove(standIn_->window(), glint_->main()));
    for (int i = 0; i < 3; ++i) {
        PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
        const std::wstring name = L"ZenthaPix" + std::to_wstring(i) + L".bmp";
        ASSERT_TRUE(Saved(name));
        ExpectSavedPattern(name);
        EXPECT_TRUE(IsAbove(standIn_->window(), glint_->main())) << "after capture " << i;
        EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
    }
    // What the player sees: the whole game, its bottom rows too.
    EXPECT_EQ(Mismatches(SettledScreen(kRegion, [](const Pixels&) { return true; }), expected_), "");
}

TEST_F(HotkeyTest, TenPressesAHundredMillisecondsApartGiveTenFiles) {
    ASSERT_TRUE(FrameReachesIntoTheRectangle(glint_->main()));
    ASSERT_TRUE(GameInFront());
    // The presses come at a player's pace, whatever the captures take.
    for (int i = 0; i < 10; ++i) {
        PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
        std::this_thread::sleep_for(100ms);
    }
    std::vector<std::wstring> expected;
    for (int i = 0; i < 10; ++i) expected.push_back(L"ZenthaPix" + std::to_wstring(i) + L".bmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(WaitFor([&] { return directory_.Files() == expected; }, 60s))
        << directory_.Files().size() << " files";
    ASSERT_TRUE(glint_->Settled());
    EXPECT_EQ(glint_->FindDialog(), nullptr) << Narrow(Glint::DialogText(glint_->FindDialog()));
    for (const std::wstring& name : expected) ExpectSavedPattern(name);
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
}

// A capture by the hotkey that fails says nothing while the game is in
// front: the message waits until the user comes to the main window, and the
// game keeps the keyboard meanwhile.
TEST_F(HotkeyTest, AFailedCaptureIsToldWhenTheMainWindowIsNextActivated) {
    SetPrefix(L"a|b");
    ASSERT_TRUE(GameInFront());
    const INT_PTR deactivations = GameDeactivations();
    for (int i = 0; i < 2; ++i) {
        PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
        ASSERT_TRUE(glint_->Settled());
        EXPECT_EQ(glint_->FindDialog(), nullptr) << "no message while the game is in front";
    }
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
    EXPECT_EQ(GameDeactivations(), deactivations) << "the game was never deactivated";
    EXPECT_TRUE(directory_.Files().empty());

    ASSERT_TRUE(glint_->Activate());
    std::wstring message;
    ASSERT_TRUE(Said(message));
    SCOPED_TRACE(Narrow(message));
    EXPECT_EQ(message.find(L"2 captures by the capture key went wrong"), 0u) << "both, in one";
    EXPECT_NE(message.find(L"2 times: The capture could not be saved as \"a|b0.bmp\""),
              std::wstring::npos);
    ASSERT_TRUE(glint_->Settled());
    EXPECT_EQ(glint_->FindDialog(), nullptr) << "told once";

    // With the main window in front, the hotkey is like the button: at once.
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
    ASSERT_TRUE(Said(message));
    EXPECT_EQ(message.find(L"The capture could not be saved as \"a|b0.bmp\""), 0u)
        << Narrow(message);
}

TEST_F(HotkeyTest, ASecondCopyFindsTheKeyHeldByTheFirst) {
    TempDirectory elsewhere;
    Glint second(elsewhere.path());
    ASSERT_TRUE(second.Started()) << second.StartProblem();
    const HWND notice = second.WaitForDialog();
    ASSERT_NE(notice, nullptr) << "the second copy says why its key does not capture";
    const std::wstring text = Glint::DialogText(notice);
    EXPECT_NE(text.find(L"another copy of this program uses Ctrl+Shift+F12"), std::wstring::npos)
        << Narrow(text);
    EXPECT_EQ(text.find(L"another program"), std::wstring::npos) << Narrow(text);
    EXPECT_TRUE(Glint::Dismiss(notice));
    EXPECT_EQ(settings::Read(L"CaptureHotkeyTaken"), std::nullopt)
        << "not remembered: the next second copy is told again";

    // The first copy still captures with it.
    ASSERT_TRUE(GameInFront());
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
    EXPECT_TRUE(Saved(L"ZenthaPix0.bmp"));
    EXPECT_TRUE(elsewhere.Files().empty());
}

TEST_F(HotkeyTest, AKeyHeldByAnotherProgramLeavesTheButtonWorkingAndIsToldOnce) {
    glint_.reset();
    HeldHotkey held(kCtrlShift, VK_F12);
    ASSERT_TRUE(held.held());
    StartGlint();
    std::wstring message;
    ASSERT_TRUE(Said(message));
    EXPECT_NE(message.find(L"Ctrl+Shift+F12"), std::wstring::npos) << Narrow(message);
    EXPECT_NE(message.find(L"CaptureHotkey"), std::wstring::npos) << "says how to choose another";
    EXPECT_EQ(settings::Read(L"CaptureHotkeyTaken"), L"Ctrl+Shift+F12");
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp")) << "the button works";

    // Told once for this key: the next start says nothing.
    glint_.reset();
    StartGlint();
    PressCapture();
    EXPECT_TRUE(Saved(L"ZenthaPix0.bmp")) << "no message this time";

    // Another key, taken too, is told again.
    glint_.reset();
    HeldHotkey pause(0, VK_PAUSE);
    settings::Write(L"CaptureHotkey", L"Pause");
    StartGlint();
    ASSERT_TRUE(Said(message));
    EXPECT_NE(message.find(L"Pause"), std::wstring::npos) << Narrow(message);
}

TEST_F(HotkeyTest, StoredValuesFromOnToOffToGarbage) {
    struct Case {
        const char* what;
        std::function<void()> store;
        UINT modifiers;
        UINT key;  // 0: no hotkey
    };
    const DWORD number = 123;
    const Case cases[] = {
        {"nothing stored", [] {}, kCtrlShift, VK_F12},
        {"Pause", [] { settings::Write(L"CaptureHotkey", L"Pause"); }, 0, VK_PAUSE},
        {"alt + f11", [] { settings::Write(L"CaptureHotkey", L"alt + f11"); }, MOD_ALT, VK_F11},
        {"empty: off", [] { settings::Write(L"CaptureHotkey", L""); }, 0, 0},
        {"garbage", [] { settings::Write(L"CaptureHotkey", L"garbage"); }, kCtrlShift, VK_F12},
        {"a bare letter", [] { settings::Write(L"CaptureHotkey", L"A"); }, kCtrlShift, VK_F12},
        {"no key", [] { settings::Write(L"CaptureHotkey", L"Ctrl+Shift+"); }, kCtrlShift, VK_F12},
        {"100,000 characters",
         [] { settings::Write(L"CaptureHotkey", std::wstring(100000, L'+')); }, kCtrlShift,
         VK_F12},
        {"a number", [&] { settings::WriteRaw(L"CaptureHotkey", REG_DWORD, &number, 4); },
         kCtrlShift, VK_F12},
        {"not terminated",
         [] { settings::WriteRaw(L"CaptureHotkey", REG_SZ, L"F9xx", 2 * sizeof(wchar_t)); }, 0,
         VK_F9},
    };
    glint_.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::Clear();
        c.store();
        StartGlint();
        if (c.key) {
            EXPECT_TRUE(HotkeyIsTaken(c.modifiers, c.key)) << "the program holds its key";
        }
        if (c.key != VK_F12 || c.modifiers != kCtrlShift) {
            EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F12)) << "and not the default";
        }
        ASSERT_TRUE(glint_->Settled());
        EXPECT_EQ(glint_->FindDialog(), nullptr) << "no notice: the key was free";
        glint_.reset();
        if (c.key) {
            EXPECT_FALSE(HotkeyIsTaken(c.modifiers, c.key)) << "given back at close";
        }
    }
    StartGlint();  // for the fixture's tear-down
}

}  // namespace
}  // namespace e2e
