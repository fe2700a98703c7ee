// The main window's design, its start-up from the settings store and every
// way it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/frmMain_design.h"
#include "design_render.h"
#include "glint_process.h"
#include "window_pixels.h"

namespace e2e {
namespace {

// Each test gets an empty settings store and a temporary folder of its own, starts the program as
// a Glint and compares the live window, or what closing left in the store, with expected values.
// Px takes the design's twips to pixels for checks on the screen. Twips goes the other way for
// checks on the store, which holds the geometry as text in twips.
class MainWindowTest : public ::testing::Test {
protected:
    // Cleared on both sides of a test: values left by a run that broke off would otherwise be read
    // at start-up and upset the checks on defaults.
    void SetUp() override { settings::Clear(); }
    void TearDown() override { settings::Clear(); }

    // Where a length in twips lands in pixels at the display's DPI: half a
    // pixel goes to the even neighbour, as the program rounds.
    static int Px(double twips) {
        // At 96 DPI a pixel is 15 twips, so 37.5 twips are exactly 2.5 pixels and give 2, while
        // 52.5 are 3.5 and give 4. The cast below cuts toward zero, so the rounding holds for
        // lengths of zero or more.
        const double exact = twips * DisplayDpi() / 1440.0;
        const double lower = static_cast<double>(static_cast<long long>(exact));
        const double fraction = exact - lower;
        if (fraction > 0.5) return static_cast<int>(lower) + 1;
        if (fraction < 0.5) return static_cast<int>(lower);
        return static_cast<int>(lower) + (static_cast<long long>(lower) % 2 != 0 ? 1 : 0);
    }

    static std::wstring Twips(LONG pixels) {
        // At 96 DPI, 200 pixels come to 3000 twips. The product is taken before the division
        // because 1440 is not a multiple of every DPI: 1440 / 168 in whole numbers would already
        // be cut to 8.
        return std::to_wstring(pixels * 1440 / DisplayDpi());
    }

    // Takes the outer frame, not the client area. The caller reads it while the window still
    // exists and calls this once the closing sequence has written the values. A value that is
    // missing reads as nullopt and fails the comparison.
    static void ExpectGeometryOf(const RECT& outer) {
        EXPECT_EQ(settings::Read(L"MainLeft"), Twips(outer.left));
        EXPECT_EQ(settings::Read(L"MainTop"), Twips(outer.top));
        EXPECT_EQ(settings::Read(L"MainWidth"), Twips(outer.right - outer.left));
        EXPECT_EQ(settings::Read(L"MainHeight"), Twips(outer.bottom - outer.top));
    }

    // A member outlives the locals of the test body, so the folder is there until every Glint of
    // the test is gone, and two started in turn share it.
    TempDirectory directory_;
};

TEST_F(MainWindowTest, FirstRunOpensAtTheDesignedPlaceWithDefaults) {
    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    const HWND main = glint.main();

    const glint::FormDesign& design = glint::frmMain_design::kForm;
    EXPECT_EQ(WindowText(main), design.caption);
    const RECT client = glint.ClientOnScreen();
    EXPECT_EQ(client.left, Px(design.clientLeft));
    EXPECT_EQ(client.top, Px(design.clientTop));
    EXPECT_EQ(client.right - client.left, Px(design.clientWidth));
    EXPECT_EQ(client.bottom - client.top, Px(design.clientHeight));

    const auto style = static_cast<DWORD>(::GetWindowLongW(main, GWL_STYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    // Any one of the three bits makes the masked value non-zero and fails the check.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_FALSE(::IsIconic(main) || ::IsZoomed(main));
    EXPECT_EQ(::GetWindow(main, GW_OWNER), nullptr) << "an unowned window has a taskbar button";
    EXPECT_NE(::GetMenu(main), nullptr);

    ASSERT_NE(glint.PrefixBox(), nullptr);
    EXPECT_EQ(WindowText(glint.PrefixBox()), L"ZenthaPix");
    const HWND capture = glint.CaptureButton();
    ASSERT_NE(capture, nullptr);
    GUITHREADINFO gui{};
    // GetGUIThreadInfo refuses a structure whose size is not filled in. It is asked instead of
    // GetFocus because the window belongs to another process, and GetFocus knows only the calling
    // thread's focus.
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &gui));
    EXPECT_EQ(gui.hwndFocus, capture) << "the Capture button has the focus at start";
    EXPECT_EQ(::GetNextDlgTabItem(main, capture, FALSE), glint.PrefixBox())
        << "Tab goes from the Capture button to the prefix box";

    // Nothing is written by starting, also once what start-up posted has run.
    ASSERT_TRUE(glint.Settled());
    EXPECT_TRUE(settings::Names().empty());
}

TEST_F(MainWindowTest, ExitFromTheMenuWritesPrefixSaveTypeAndGeometry) {
    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    ::SendMessageW(glint.PrefixBox(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Raid night"));
    // Read before the exit, since the window is gone by the time the stored geometry is compared.
    RECT outer{};
    ::GetWindowRect(glint.main(), &outer);

    // Alt+V opens the View menu, X chooses Exit.
    ASSERT_TRUE(glint.Activate());
    // Two calls, since the keys of one call are held down together: X has to come after Alt+V is
    // released, as a key of the open menu. A press that fails shows in the wait for the exit.
    PressKeys({VK_MENU, 'V'});
    PressKeys({'X'});
    ASSERT_TRUE(glint.WaitForExit()) << "Alt+V, X ends the program";

    EXPECT_EQ(settings::Read(L"LastCaption"), L"Raid night");
    EXPECT_EQ(settings::Read(L"LastSaveType"), L"Incremental");
    ExpectGeometryOf(outer);
    // The six are LastCaption, LastSaveType and the four geometry values.
    EXPECT_EQ(settings::Names().size(), 6u) << "nothing else is stored";

    Glint again(directory_.path());
    ASSERT_TRUE(again.Started());
    EXPECT_EQ(WindowText(again.PrefixBox()), L"Raid night");
}

TEST_F(MainWindowTest, CtrlQExits) {
    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    ASSERT_TRUE(glint.Activate());
    PressKeys({VK_CONTROL, 'Q'});
    ASSERT_TRUE(glint.WaitForExit()) << "Ctrl+Q ends the program";
    // The prefix was not edited here, so Exit stores the default too, not only a changed text.
    EXPECT_EQ(settings::Read(L"LastCaption"), L"ZenthaPix");
    EXPECT_EQ(settings::Read(L"LastSaveType"), L"Incremental");
}

TEST_F(MainWindowTest, CloseBoxWritesGeometryOnlyAndTheWindowReopensAtItsPlace) {
    settings::Write(L"LastCaption", L"Stored");
    // The lambda's scope ends the first program before the second starts on the same store. It
    // returns the client area as it was before the move. The checks inside are EXPECTs because a
    // gtest ASSERT returns without a value, which a function returning a RECT cannot do.
    const RECT designed = [&] {
        Glint first(directory_.path());
        RECT client = first.ClientOnScreen();
        ::SendMessageW(first.PrefixBox(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Dropped"));
        ::SetWindowPos(first.main(), nullptr, 200, 100, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT moved{};
        ::GetWindowRect(first.main(), &moved);
        // Shows that the window really moved; otherwise finding the second one at the designed
        // place would prove nothing.
        EXPECT_EQ(moved.left, 200);
        ::PostMessageW(first.main(), WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(first.WaitForExit());
        ExpectGeometryOf(moved);
        return client;
    }();

    EXPECT_EQ(settings::Read(L"LastCaption"), L"Stored") << "only Exit stores the prefix";
    EXPECT_EQ(settings::Read(L"LastSaveType"), std::nullopt);

    Glint second(directory_.path());
    ASSERT_TRUE(second.Started());
    const RECT client = second.ClientOnScreen();
    EXPECT_EQ(client.left, designed.left) << "stored geometry is never applied";
    EXPECT_EQ(client.top, designed.top);
    EXPECT_EQ(WindowText(second.PrefixBox()), L"Stored");
}

TEST_F(MainWindowTest, TheSessionEndingRunsTheClosingSequence) {
    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    RECT outer{};
    ::GetWindowRect(glint.main(), &outer);
    // SendMessage comes back only when the window has dealt with the message, so the store can be
    // read right after WM_ENDSESSION, without waiting for the process to end.
    EXPECT_EQ(::SendMessageW(glint.main(), WM_QUERYENDSESSION, 0, 0), TRUE);
    ::SendMessageW(glint.main(), WM_ENDSESSION, TRUE, 0);
    ExpectGeometryOf(outer);
    EXPECT_EQ(settings::Read(L"LastCaption"), std::nullopt) << "only Exit stores the prefix";
}

TEST_F(MainWindowTest, MinimisedCloseWritesNoGeometry) {
    // The seeded value shows that a minimised close leaves an existing entry alone; the three
    // unseeded ones show that it adds none.
    settings::Write(L"MainLeft", L"1234");
    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started());
    ::ShowWindow(glint.main(), SW_MINIMIZE);
    // The close is posted only once the window is minimised, or it could be handled as that of a
    // normal window.
    ASSERT_TRUE(WaitFor([&] { return ::IsIconic(glint.main()) != FALSE; }));
    ::PostMessageW(glint.main(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(glint.WaitForExit());
    EXPECT_EQ(settings::Read(L"MainLeft"), L"1234") << "the earlier value stays";
    EXPECT_EQ(settings::Read(L"MainTop"), std::nullopt);
    EXPECT_EQ(settings::Read(L"MainWidth"), std::nullopt);
    EXPECT_EQ(settings::Read(L"MainHeight"), std::nullopt);
}

// The save-type label shows both its texts whole at any DPI: in the label's
// font each fits its box, and the screen shows exactly that ink, so a text
// drawn wider than the box, clipped or wrapped, fails.
TEST_F(MainWindowTest, TheSaveTypeLabelShowsItsTextsWhole) {
    Glint glint(directory_.path());
    ASSERT_TRUE(glint.Started()) << glint.StartProblem();
    ASSERT_TRUE(glint.Activate());
    const glint::ControlDesign& label =
        glint::ControlNamed(glint::frmMain_design::kControls, L"lblSaveType");
    const RECT client = glint.ClientOnScreen();
    RECT box = ClientPixels(label.box);
    // Taken before the box is shifted to screen coordinates: the mouse messages below carry client
    // coordinates, while ScreenInk reads the screen.
    const LPARAM middle = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    ::OffsetRect(&box, client.left, client.top);
    const int width = box.right - box.left;
    // The label's colours are the system's button text on button face.
    const std::uint32_t text = SystemColour(COLOR_BTNTEXT), face = SystemColour(COLOR_BTNFACE);
    // The order matters: with an empty store the label starts as "Incremental", and the
    // double-click at the end of the first pass brings up the second text.
    for (const wchar_t* caption : {L"Incremental", L"Time Stamp"}) {
        SCOPED_TRACE(Narrow(caption));
        // The mask has room on both sides of the box, which begins at column `width`, so ink that
        // overflows is seen and not cut off. For a box 100 wide, the box is columns 100 to 199 and
        // the ink has to lie within 101 to 198.
        const InkMask drawn = LabelInk(label, caption, width);
        // Without ink the comparison below would also pass on an empty label.
        ASSERT_GT(drawn.Count(), 20) << "the text has ink";
        EXPECT_GT(drawn.Left(), width) << "fits: ink from column " << drawn.Left() - width;
        EXPECT_LT(drawn.Right(), 2 * width - 1)
            << "fits: ink up to column " << drawn.Right() - width << " of a box " << width
            << " wide";
        const InkMask expected = drawn.Columns(width, width);
        // Declared outside the wait so that the message can describe the last look at the screen.
        InkMask seen;
        const bool shown = WaitFor([&] {
            seen = ScreenInk(box, [&](std::uint32_t p) { return NearerTo(p, text, face); });
            return seen == expected;
        }, 5s);
        EXPECT_TRUE(shown) << "the screen shows " << seen.Count() << " ink pixels from column "
                           << seen.Left() << " to " << seen.Right() << "; the text has "
                           << expected.Count() << " from " << expected.Left() << " to "
                           << expected.Right();
        if (std::wstring(caption) == L"Incremental") {
            // A double-click toggles it to "Time Stamp".
            for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
                ::SendMessageW(glint.main(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                               middle);
            }
        }
    }
}

// The program file carries one icon, 32 x 32 pixels in 16 colours, and the
// version 1.2.0.1.
TEST(ProgramFileTest, IconAndVersion) {
    const std::wstring exe = ProgramDirectory() + L"\\Glint.exe";
    // Mapped as data only: the resources can be read without running any of the program's code.
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC group = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const BYTE*>(::LockResource(::LoadResource(module, group)));
    ASSERT_NE(dir, nullptr);
    // An icon group begins with three 16-bit words, reserved, type and count, so the count is at
    // byte 4 and the first entry at byte 6. These pointers lead into the module and are used only
    // until it is freed.
    const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
    ASSERT_EQ(count, 1);
    const BYTE* entry = dir + 6;  // width, height, colour count, reserved, planes, bits, ...
    EXPECT_EQ(entry[0], 32);
    EXPECT_EQ(entry[1], 32);
    EXPECT_EQ(entry[2], 16);
    ::FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit parts, the higher first: 1.2 is 0x00010002 and 0.1 is
    // 0x00000001.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
        // The block is named by language and code page in hex: 0409 is US English, 04B0 is 1200,
        // Unicode.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* text = nullptr;
        ASSERT_TRUE(::VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&text),
                                     &length))
            << Narrow(name);
        EXPECT_STREQ(text, L"1.2.0.1") << Narrow(name);
    }
}

// Stored values are used as stored; a value that is not text is no value.
TEST_F(MainWindowTest, UnusualStoredValues) {
    struct Case {
        const char* what;
        std::function<void()> store;
        std::wstring shown;
    };
    const std::wstring longText(100000, L'w');
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "c" would become part of \x1b.
    const std::wstring control = L"a\tb\x1b" L"c";
    const DWORD number = 7;
    // The lambdas refer to the locals above and run in the loop below, while those still live.
    // "Unterminated" is 12 characters, so its size leaves out the closing null. Empty text counts
    // as a value and does not bring back the default.
    const Case cases[] = {
        {"a number", [&] { settings::WriteRaw(L"LastCaption", REG_DWORD, &number, 4); },
         L"ZenthaPix"},
        {"binary data", [&] { settings::WriteRaw(L"LastCaption", REG_BINARY, "xyz", 3); },
         L"ZenthaPix"},
        {"100,000 characters", [&] { settings::Write(L"LastCaption", longText); }, longText},
        {"control characters", [&] { settings::Write(L"LastCaption", control); }, control},
        {"empty text", [&] { settings::Write(L"LastCaption", L""); }, L""},
        {"not terminated",
         [&] { settings::WriteRaw(L"LastCaption", REG_SZ, L"Unterminated", 12 * sizeof(wchar_t)); },
         L"Unterminated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::Clear();
        c.store();
        Glint glint(directory_.path());
        ASSERT_TRUE(glint.Started());
        // Compared inside EXPECT_TRUE so that a failure prints a length and not 100,000
        // characters.
        EXPECT_TRUE(WindowText(glint.PrefixBox()) == c.shown)
            << "prefix box holds " << WindowText(glint.PrefixBox()).size() << " characters";
    }
}

}  // namespace
}  // namespace e2e
