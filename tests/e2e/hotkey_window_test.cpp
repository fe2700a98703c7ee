// The capture hotkey window (Options, Capture Hotkey...): it shows the key in
// force, a key chosen in it captures at once and at the next start while the
// old one is let go, and keys that cannot be taken are refused with the
// reason while the window stays for another choice.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "capture/hotkey/frmHotkey_design.h"
#include "capture_fixture.h"
#include "design_render.h"
#include "platform/fonts.h"

namespace e2e {
namespace {

using glint::frmHotkey_design::kForm;

constexpr UINT kCtrlShift = MOD_CONTROL | MOD_SHIFT;

// The hotkey control's value: the key, and its own modifier bits above it.
constexpr WORD ControlValue(BYTE key, BYTE flags) { return MAKEWORD(key, flags); }
constexpr WORD kCtrlShiftF12 = ControlValue(VK_F12, HOTKEYF_CONTROL | HOTKEYF_SHIFT);
constexpr WORD kCtrlShiftF11 = ControlValue(VK_F11, HOTKEYF_CONTROL | HOTKEYF_SHIFT);

class HotkeyWindowTest : public StandInTest {
protected:
    // Options (Alt+O), Capture Hotkey... (H); the window once it has painted.
    HWND OpenWindow() const {
        EXPECT_TRUE(glint_->ChooseMenuItem('O', 'H')) << "the main window is active";
        HWND window = glint_->WaitForTopWindow(kForm.name);
        EXPECT_NE(window, nullptr) << "Alt+O, H opens \"" << Narrow(kForm.caption) << "\"";
        return window;
    }
    static HWND Box(HWND window) {
        return ::FindWindowExW(window, nullptr, HOTKEY_CLASSW, nullptr);
    }
    static WORD Shown(HWND window) {
        return LOWORD(::SendMessageW(Box(window), HKM_GETHOTKEY, 0, 0));
    }
    static void Show(HWND window, WORD value) {
        ::SendMessageW(Box(window), HKM_SETHOTKEY, value, 0);
    }
    static HWND Button(HWND window, const wchar_t* caption) {
        return ::FindWindowExW(window, nullptr, L"Button", caption);
    }
    static void Press(HWND window, const wchar_t* caption) {
        ::PostMessageW(Button(window, caption), BM_CLICK, 0, 0);
    }

    // OK takes the key shown: the window closes with no message.
    ::testing::AssertionResult Taken(HWND window) const {
        Press(window, L"OK");
        if (!WaitFor([&] { return !::IsWindow(window) || glint_->FindDialog(); })) {
            return ::testing::AssertionFailure() << "the window stayed open";
        }
        if (HWND dialog = glint_->FindDialog()) {
            const std::wstring text = Glint::DialogText(dialog);
            Glint::Dismiss(dialog);
            return ::testing::AssertionFailure() << "a message came: " << Narrow(text);
        }
        return ::testing::AssertionSuccess();
    }

    // OK refuses the key shown: a message, owned by the window, which stays
    // open with the key shown once the message is closed.
    ::testing::AssertionResult Refused(HWND window, std::wstring& message) const {
        const WORD shown = Shown(window);
        Press(window, L"OK");
        const HWND dialog = glint_->WaitForDialog();
        if (!dialog) return ::testing::AssertionFailure() << "no message came";
        message = WithoutLineBreaks(Glint::DialogText(dialog));
        if (::GetWindow(dialog, GW_OWNER) != window) {
            return ::testing::AssertionFailure() << "the message is not the window's";
        }
        if (!Glint::Dismiss(dialog)) return ::testing::AssertionFailure() << "it did not close";
        if (!::IsWindowVisible(window) || Shown(window) != shown) {
            return ::testing::AssertionFailure() << "the window did not stay as it was";
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult GameInFront() {
        ::SetForegroundWindow(standIn_->window());
        if (!WaitFor([&] { return standIn_->HasForegroundAndKeyboard(); }, 5s)) {
            return ::testing::AssertionFailure() << "the stand-in did not get the keyboard";
        }
        return ::testing::AssertionSuccess();
    }

    // The program has run everything so far, and saved nothing more.
    void ExpectNoCapture(const std::vector<std::wstring>& before) {
        ASSERT_TRUE(glint_->Settled());
        EXPECT_EQ(directory_.Files(), before) << "no capture";
        EXPECT_EQ(glint_->FindDialog(), nullptr);
    }
};

TEST_F(HotkeyWindowTest, ShowsTheKeyInForceAsOneWindowBroughtForward) {
    const HWND window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowText(window), kForm.caption);
    EXPECT_EQ(Shown(window), kCtrlShiftF12) << "the default key, in the control's own terms";
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(WaitFor([&] {
        return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &gui) &&
               gui.hwndFocus == Box(window);
    })) << "the keys pressed go to the hotkey box";
    EXPECT_NE(::GetWindow(window, GW_OWNER), glint_->main()) << "not owned by the main window";
    EXPECT_NE(Button(window, L"None"), nullptr);
    EXPECT_NE(Button(window, L"Cancel"), nullptr);

    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'H'));
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == window; }))
        << "chosen again, the same window comes forward";
    EXPECT_EQ(glint_->CountTopWindows(kForm.name), 1);
}

// The design's rows with the text the load handler puts in the current key's line.
std::vector<glint::ControlDesign> RowsAsLoaded(const wchar_t* current) {
    std::vector<glint::ControlDesign> rows(kForm.controls.begin(), kForm.controls.end());
    for (glint::ControlDesign& row : rows) {
        if (std::wstring_view(row.name) == L"lblCurrent") row.caption = current;
    }
    return rows;
}

TEST_F(HotkeyWindowTest, ShowsItsDesignOverTheBackdropAndItsLongestTextsFit) {
    if (DisplayDepth() < 16) {
        GTEST_SKIP() << "a palette display shows the tiles and the text in its nearest colours";
    }
    const auto tile = ShippedTile();
    ASSERT_TRUE(tile);
    const HWND window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const auto rows = RowsAsLoaded(L"Now: Ctrl+Shift+F12");
    std::string problem = "never looked";
    WaitFor([&] {
        const Pixels seen = GrabScreen(ClientOnScreen(window));
        problem = Differences(seen, RenderDesign(rows, seen.width, seen.height, *tile, {},
                                                 DisplayDpi()));
        return problem.empty();
    });
    EXPECT_EQ(problem, "") << "the backdrop and the labels as designed";

    // The longest lines the window can show wrap within their boxes and show
    // down to their last baseline.
    const int dpi = DisplayDpi();
    const glint::ControlDesign& prompt = glint::ControlNamed(kForm.controls, L"lblPrompt");
    const glint::ControlDesign& current = glint::ControlNamed(kForm.controls, L"lblCurrent");
    const std::pair<const glint::ControlDesign*, const wchar_t*> texts[] = {
        {&prompt, prompt.caption},
        {&current, L"Now: Ctrl+Alt+Shift+Win+PrintScreen, in use by another program"},
    };
    glint::window_dc screen(nullptr);
    for (const auto& [row, text] : texts) {
        SCOPED_TRACE(Narrow(text));
        const RECT box = ClientPixels(row->box);
        const glint::unique_hfont font = glint::CreateDesignFont(row->look.font, dpi);
        glint::select_guard selected(screen.get(), font.get());
        RECT needed{0, 0, box.right - box.left, 0};
        ::DrawTextW(screen.get(), text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(screen.get(), &metrics);
        EXPECT_LE(needed.right, box.right - box.left);
        EXPECT_LE(needed.bottom - metrics.tmDescent, box.bottom - box.top) << "at " << dpi << " dpi";
    }
}

TEST_F(HotkeyWindowTest, AKeyChosenCapturesAtOnceAndAfterARestartAndTheOldOneIsLetGo) {
    HWND window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == window; }));
    // Chosen as a user would, by pressing the keys in the box.
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F11});
    ASSERT_TRUE(WaitFor([&] { return Shown(window) == kCtrlShiftF11; }))
        << "the box shows the keys pressed: " << std::hex << Shown(window);
    ASSERT_TRUE(Taken(window));
    EXPECT_EQ(settings::Read(L"CaptureHotkey"), L"Ctrl+Shift+F11");
    EXPECT_TRUE(HotkeyIsTaken(kCtrlShift, VK_F11)) << "the new key is held";
    EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F12)) << "the old one is let go";

    ASSERT_TRUE(GameInFront());
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F11));
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp")) << "the new key captures";
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
    ExpectNoCapture({L"ZenthaPix0.bmp"});

    // The next start takes the key from the settings.
    CloseGlint();
    ASSERT_TRUE(DeleteSaved(L"ZenthaPix0.bmp"));
    StartGlint();
    EXPECT_TRUE(HotkeyIsTaken(kCtrlShift, VK_F11));
    EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F12));
    ASSERT_TRUE(GameInFront());
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F11));
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));

    // None: no key at all, now and at the next start.
    window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(window), kCtrlShiftF11);
    Press(window, L"None");
    ASSERT_TRUE(WaitFor([&] { return Shown(window) == 0; }));
    ASSERT_TRUE(Taken(window));
    EXPECT_EQ(settings::Read(L"CaptureHotkey"), L"") << "stored as no key";
    EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F11));
    CloseGlint();
    StartGlint();
    EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F11));
    EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F12));
    window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(window), 0) << "the box shows None";
}

TEST_F(HotkeyWindowTest, AKeyAnotherProgramHoldsIsRefusedUntilItIsFree) {
    std::wstring message;
    const HWND window = OpenWindow();
    ASSERT_NE(window, nullptr);
    {
        // This test program is the other program.
        HeldHotkey held(MOD_CONTROL | MOD_ALT, VK_F10);
        ASSERT_TRUE(held.held());
        Show(window, ControlValue(VK_F10, HOTKEYF_CONTROL | HOTKEYF_ALT));
        ASSERT_TRUE(Refused(window, message));
        EXPECT_NE(message.find(L"Ctrl+Alt+F10 is in use by another program"), std::wstring::npos)
            << Narrow(message);
        EXPECT_EQ(settings::Read(L"CaptureHotkey"), std::nullopt) << "nothing is stored";
    }
    ASSERT_TRUE(Taken(window)) << "once free, the same key is taken";
    EXPECT_EQ(settings::Read(L"CaptureHotkey"), L"Ctrl+Alt+F10");
    EXPECT_TRUE(HotkeyIsTaken(MOD_CONTROL | MOD_ALT, VK_F10));
    EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F12));
}

// A key chosen here is the one a copy started later names: it is told this
// copy holds it, and its own window refuses that key saying so.
TEST_F(HotkeyWindowTest, ACopyStartedLaterNamesTheKeyChosen) {
    const HWND window = OpenWindow();
    ASSERT_NE(window, nullptr);
    Show(window, kCtrlShiftF11);
    ASSERT_TRUE(Taken(window));

    TempDirectory elsewhere;
    Glint second(elsewhere.path());
    ASSERT_TRUE(second.Started()) << second.StartProblem();
    const HWND notice = second.WaitForDialog();
    ASSERT_NE(notice, nullptr) << "the second copy says why its key does not capture";
    const std::wstring told = WithoutLineBreaks(Glint::DialogText(notice));
    EXPECT_NE(told.find(L"another copy of this program uses Ctrl+Shift+F11"), std::wstring::npos)
        << Narrow(told);
    ASSERT_TRUE(Glint::Dismiss(notice));
    ASSERT_TRUE(second.Settled());

    // Its window opens on that key; OK tries it again.
    ASSERT_TRUE(second.ChooseMenuItem('O', 'H'));
    const HWND its = second.WaitForTopWindow(kForm.name);
    ASSERT_NE(its, nullptr) << "the second copy's hotkey window";
    EXPECT_EQ(Shown(its), kCtrlShiftF11);
    Press(its, L"OK");
    const HWND refusal = second.WaitForDialog();
    ASSERT_NE(refusal, nullptr) << "the key is refused";
    const std::wstring said = WithoutLineBreaks(Glint::DialogText(refusal));
    EXPECT_NE(said.find(L"another copy of this program uses Ctrl+Shift+F11"), std::wstring::npos)
        << Narrow(said);
    EXPECT_TRUE(Glint::Dismiss(refusal));
    EXPECT_TRUE(second.Close());
    EXPECT_TRUE(HotkeyIsTaken(kCtrlShift, VK_F11)) << "the first copy keeps it";
}

TEST_F(HotkeyWindowTest, KeysThatCannotBeTheCaptureKeyAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        WORD value;
        const wchar_t* says;
    } const cases[] = {
        {"F12 alone", ControlValue(VK_F12, 0), L"F12 is kept by Windows for debuggers"},
        {"a letter alone", ControlValue('A', 0), L"A types text"},
        {"a letter with Shift", ControlValue('A', HOTKEYF_SHIFT), L"Shift+A types text"},
        {"Ctrl+Alt+Delete", ControlValue(VK_DELETE, HOTKEYF_CONTROL | HOTKEYF_ALT | HOTKEYF_EXT),
         L"Ctrl+Alt+Delete is kept by Windows for its security screen"},
        {"Alt+Tab", ControlValue(VK_TAB, HOTKEYF_ALT), L"Alt+Tab switches between windows"},
        {"Alt+F4", ControlValue(VK_F4, HOTKEYF_ALT), L"Alt+F4 closes the window in front"},
        {"a key the settings cannot name", ControlValue(VK_OEM_1, HOTKEYF_CONTROL),
         L"That key cannot be the capture key"},
    };
    const HWND window = OpenWindow();
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(window, c.value);
        ASSERT_EQ(Shown(window), c.value);
        std::wstring message;
        ASSERT_TRUE(Refused(window, message));
        EXPECT_NE(message.find(c.says), std::wstring::npos) << Narrow(message);
    }
    EXPECT_EQ(settings::Read(L"CaptureHotkey"), std::nullopt) << "nothing is stored";
    Press(window, L"Cancel");
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
    EXPECT_TRUE(HotkeyIsTaken(kCtrlShift, VK_F12)) << "the key in force stays";
}

TEST_F(HotkeyWindowTest, CancelEscAndTheMainWindowsClosingChangeNothing) {
    HWND window = OpenWindow();
    ASSERT_NE(window, nullptr);
    Show(window, kCtrlShiftF11);
    Press(window, L"Cancel");
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(window); })) << "Cancel closes it";

    window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(window), kCtrlShiftF12) << "opened anew, with the key in force";
    Show(window, kCtrlShiftF11);
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == window; }));
    PressKeys({VK_ESCAPE});
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(window); })) << "Esc closes it";
    EXPECT_EQ(settings::Read(L"CaptureHotkey"), std::nullopt);
    EXPECT_TRUE(HotkeyIsTaken(kCtrlShift, VK_F12));
    EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F11));

    window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ::PostMessageW(glint_->main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(glint_->WaitForExit()) << "the main window's closing closes it, and the program ends";
    EXPECT_EQ(settings::Read(L"CaptureHotkey"), std::nullopt);
    StartGlint();  // for the fixture's tear-down
}

// The key in force is let go while the window has the keyboard, and only then.
TEST_F(HotkeyWindowTest, TheKeyInForcePressedInTheWindowShowsThereAndCapturesElsewhere) {
    const HWND window = OpenWindow();
    ASSERT_NE(window, nullptr);
    Press(window, L"None");
    ASSERT_TRUE(WaitFor([&] { return Shown(window) == 0; }));
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == window; }));
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
    EXPECT_TRUE(WaitFor([&] { return Shown(window) == kCtrlShiftF12; }))
        << "the box shows the key: " << std::hex << Shown(window);
    ExpectNoCapture({});
    EXPECT_EQ(::GetForegroundWindow(), window) << "the window keeps the keyboard";

    // The window open behind the game: the key captures as always.
    ASSERT_TRUE(GameInFront());
    // The window's deactivation reaches the program through its messages:
    // once they have run, the key is held again. (Asking the system by
    // taking the key for a moment could take it from under the program.)
    ASSERT_TRUE(glint_->Settled());
    EXPECT_TRUE(HotkeyIsTaken(kCtrlShift, VK_F12)) << "taken again";
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    EXPECT_TRUE(::IsWindowVisible(window)) << "the window is still open";
}

}  // namespace
}  // namespace e2e
