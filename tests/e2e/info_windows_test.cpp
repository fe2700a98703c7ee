// The About and Help windows: how they open from the Help menu, what kind of
// window each is, every way they close, and how they live beside the main
// window.
#include "info_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glint_process.h"
#include "platform/twips.h"

namespace e2e {
namespace {

int Px(double twips) {
    return glint::TwipsToPixels(twips, DisplayDpi());
}

class InfoWindowTest : public InfoWindowFixture {
protected:
    bool WaitUntilClosed(HWND window) const {
        return WaitFor([&] { return !::IsWindow(window); });
    }
};

TEST_P(InfoWindowTest, OpensAsAFixedDialogCentredOnTheScreen) {
    const HWND window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowText(window), Design().caption);

    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, Px(Design().clientWidth));
    EXPECT_EQ(client.bottom, Px(Design().clientHeight));
    RECT outer{};
    ::GetWindowRect(window, &outer);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const LONG left = work.left + (work.right - work.left - (outer.right - outer.left)) / 2;
    const LONG top = work.top + (work.bottom - work.top - (outer.bottom - outer.top)) / 2;
    EXPECT_NEAR(outer.left, left, 1) << "centred across the screen";
    EXPECT_NEAR(outer.top, top, 1) << "centred down the screen";

    const auto style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE));
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_TRUE(style & WS_SYSMENU) << "a close box";
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME) << "a dialog frame";
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_FALSE(style & WS_CLIPCHILDREN) << "painting does not clip out the OK button";
    // No taskbar button: owned by a window that is never shown, and not
    // asking for a button of its own. The main window is not its owner.
    const HWND owner = ::GetWindow(window, GW_OWNER);
    EXPECT_NE(owner, nullptr);
    EXPECT_NE(owner, glint_->main());
    EXPECT_FALSE(owner && ::IsWindowVisible(owner));
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    EXPECT_TRUE(::IsWindowEnabled(glint_->main())) << "modeless: the main window stays usable";

    // OK: where the design puts it, default and cancel button, and the only
    // control that takes the keyboard, so it has it.
    const glint::ControlDesign& row = glint::ControlNamed(Design().controls, L"cmdOK");
    HWND ok = ::FindWindowExW(window, nullptr, L"Button", L"OK");
    ASSERT_NE(ok, nullptr);
    RECT okRect{};
    ::GetWindowRect(ok, &okRect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&okRect), 2);
    EXPECT_EQ(okRect.left, Px(row.box.left));
    EXPECT_EQ(okRect.top, Px(row.box.top));
    EXPECT_EQ(okRect.right - okRect.left, Px(row.box.width));
    EXPECT_EQ(okRect.bottom - okRect.top, Px(row.box.height));
    const auto okStyle = static_cast<DWORD>(::GetWindowLongW(ok, GWL_STYLE));
    EXPECT_EQ(okStyle & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON))
        << "a standard default button";
    EXPECT_EQ(::FindWindowExW(window, ok, nullptr, nullptr), nullptr) << "no other child window";
    EXPECT_EQ(::GetNextDlgTabItem(window, ok, FALSE), ok) << "Tab stays on OK";
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &gui));
    EXPECT_EQ(gui.hwndActive, window);
    EXPECT_EQ(gui.hwndFocus, ok) << "OK has the focus when the window opens";
}

// Enter presses the default button, Esc the cancel button; OK and the close
// box close the window too. Each time the window opens again.
TEST_P(InfoWindowTest, EnterEscOkAndTheCloseBoxEachClose) {
    struct Way {
        const char* what;
        void (*close)(HWND window);
    };
    static const Way ways[] = {
        {"Enter", [](HWND) { PressKeys({VK_RETURN}); }},
        {"Esc", [](HWND) { PressKeys({VK_ESCAPE}); }},
        {"OK",
         [](HWND window) {
             // BM_CLICK presses and releases the button as a click does;
             // real mouse clicks into a window just opened are now and then
             // lost under Wine on a busy machine.
             ::SendMessageW(::FindWindowExW(window, nullptr, L"Button", L"OK"), BM_CLICK, 0, 0);
         }},
        {"the close box",
         [](HWND window) {
             // The title bar has a close box where the window itself says,
             // and the command it sends closes the window.
             RECT r{};
             ::GetWindowRect(window, &r);
             const int y =
                 r.top + ::GetSystemMetrics(SM_CYFIXEDFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
             LRESULT hit = HTNOWHERE;
             for (int x = r.right - 1; x > r.left && hit != HTCLOSE; --x) {
                 hit = ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
             }
             EXPECT_EQ(hit, HTCLOSE) << "no close box in the title bar";
             ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const HWND window = Open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == window; }));
        way.close(window);
        EXPECT_TRUE(WaitUntilClosed(window)) << way.what << " closes the window";
        // Settled first: the closing has run to its end in the program's own
        // message loop, which still answers.
        EXPECT_TRUE(glint_->Settled()) << "the program keeps running";
        EXPECT_FALSE(glint_->Exited()) << "the program keeps running";
        EXPECT_EQ(glint_->CountTopWindows(Design().name), 0);
    }
}

TEST_P(InfoWindowTest, ChoosingItWhileOpenBringsTheSameWindowForward) {
    const HWND window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(glint_->Activate()) << "the main window comes in front";
    ASSERT_TRUE(glint_->ChooseMenuItem('H', GetParam().menuKey));
    EXPECT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == window; }))
        << "the open window comes to the front";
    EXPECT_EQ(glint_->CountTopWindows(Design().name), 1) << "no second window";
    EXPECT_EQ(glint_->TopWindow(Design().name), window) << "the same window, not a new one";
}

INSTANTIATE_TEST_SUITE_P(, InfoWindowTest, ::testing::Values(kAbout, kHelp),
                         [](const auto& info) { return InfoWindowName(info.param); });

class InfoWindowsTogetherTest : public ::testing::Test {
protected:
    void SetUp() override { settings::Clear(); }
    void TearDown() override { settings::Clear(); }
    TempDirectory directory_;
};

// Both windows and the main window open at once, each usable; closing the
// main window closes the others and ends the program. (Wine sends no
// destroy events to other processes, so the order is not seen from here.)
TEST_F(InfoWindowsTogetherTest, AllThreeOpenAtOnceAndTheMainWindowClosesThem) {
    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    const wchar_t* about = kAbout.design.name;
    const wchar_t* help = kHelp.design.name;
    ASSERT_TRUE(glint.ChooseMenuItem('H', kAbout.menuKey));
    const HWND firstAbout = glint.WaitForTopWindow(about);
    ASSERT_NE(firstAbout, nullptr);
    ASSERT_TRUE(glint.ChooseMenuItem('H', kHelp.menuKey));
    const HWND helpWindow = glint.WaitForTopWindow(help);
    ASSERT_NE(helpWindow, nullptr);
    // Closed and opened again: a new About beside the open Help.
    ::SetForegroundWindow(firstAbout);
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == firstAbout; }));
    PressKeys({VK_ESCAPE});
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(firstAbout); }));
    ASSERT_TRUE(glint.ChooseMenuItem('H', kAbout.menuKey));
    const HWND aboutWindow = glint.WaitForTopWindow(about);
    ASSERT_NE(aboutWindow, nullptr);

    EXPECT_TRUE(::IsWindowVisible(glint.main()) && ::IsWindowVisible(aboutWindow) &&
                ::IsWindowVisible(helpWindow));
    // Each can be brought to the front and answers the keyboard there.
    ::SetForegroundWindow(helpWindow);
    EXPECT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == helpWindow; }));
    ASSERT_TRUE(glint.ChooseMenuItem('H', kHelp.menuKey)) << "the main window's menu still works";
    EXPECT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == helpWindow; }));
    EXPECT_EQ(glint.CountTopWindows(help), 1);
    EXPECT_EQ(glint.CountTopWindows(about), 1);

    ::PostMessageW(glint.main(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(glint.WaitForExit()) << "closing the main window ends the program";
    EXPECT_FALSE(::IsWindow(aboutWindow));
    EXPECT_FALSE(::IsWindow(helpWindow));
    EXPECT_TRUE(settings::Read(L"MainLeft")) << "the closing sequence ran to its end";
}

}  // namespace
}  // namespace e2e
