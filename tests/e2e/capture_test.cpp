// The Capture command: what lands in the file and on the clipboard, what the
// window shows after it, how files are named, and what the user is told when
// a capture cannot be saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/frmMain_design.h"
#include "design_render.h"
#include "capture_fixture.h"

namespace e2e {
namespace {

// The process whose window owns the clipboard; 0 for none.
DWORD ClipboardOwnerProcess() {
    // Stays 0 when nobody owns the clipboard: GetWindowThreadProcessId given a null window does
    // not fill it in.
    DWORD process = 0;
    ::GetWindowThreadProcessId(::GetClipboardOwner(), &process);
    return process;
}

TEST_F(CaptureTest, SavesTheScreenRectanglePixelForPixelAndPutsItOnTheClipboard) {
    // Something of the user's on the clipboard before.
    ASSERT_TRUE(OpenClipboardPatiently(pattern_->hwnd()));
    ::EmptyClipboard();
    // The size counts the terminating zero, which CF_UNICODETEXT needs: 14 letters and spaces plus
    // one make 15 wide characters. The block has to be movable for SetClipboardData, and once that
    // succeeds the system owns it, so the test does not free it.
    const wchar_t text[] = L"copied earlier";
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(::GlobalLock(memory), text, sizeof text);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();

    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    ExpectSavedPattern(L"ZenthaPix0.bmp");
    // Compares the entire list, so a stray extra file fails here as surely as a missing one.
    EXPECT_EQ(directory_.Files(), std::vector<std::wstring>{L"ZenthaPix0.bmp"})
        << "no temporary file is left behind";
    GUITHREADINFO gui{};
    // GetGUIThreadInfo fails unless cbSize is filled in first.
    gui.cbSize = sizeof gui;
    // Keyboard focus is kept per input thread, so the program's GUI thread is asked for it;
    // GetFocus here would only tell of the test's own thread.
    EXPECT_TRUE(WaitFor([&] {
        return ::GetGUIThreadInfo(::GetWindowThreadProcessId(glint_->main(), nullptr), &gui) &&
               gui.hwndFocus == glint_->CaptureButton();
    }, 2s)) << "the Capture button has the keyboard again, so Space captures once more";
    EXPECT_EQ(::GetForegroundWindow(), glint_->main()) << "the button brings the window back active";

    // Wine's clipboard manager (explorer's clipboard thread) now and then
    // takes the clipboard over just after a change: told from a fault of the
    // program's by the owner, and the capture is taken once more.
    const DWORD owner = ClipboardOwnerProcess();
    // Both conditions are needed for a retry. If the program still owns the clipboard but left no
    // bitmap, that is its own fault, and the checks below report it.
    if (owner != glint_->pid() && !::IsClipboardFormatAvailable(CF_BITMAP)) {
        std::printf("the clipboard was taken over by process %lu; capturing again\n",
                    static_cast<unsigned long>(owner));
        // The first capture used up number 0, so the repeated one lands in ZenthaPix1.bmp.
        PressCapture();
        ASSERT_TRUE(Saved(L"ZenthaPix1.bmp"));
    }
    // GetClipboardData needs the clipboard open, and while this process holds it open no other can
    // change it between the checks.
    ASSERT_TRUE(OpenClipboardPatiently(pattern_->hwnd()));
    EXPECT_EQ(ClipboardOwnerProcess(), glint_->pid()) << "the program owns the clipboard";
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_UNICODETEXT)) << "the earlier text is gone";
    // Windows offers CF_TEXT by conversion whenever CF_UNICODETEXT is present, so both must be
    // gone once the old text is.
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_TEXT));
    // The handle belongs to the clipboard: it is read before CloseClipboard and not deleted here.
    auto* bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    // An EXPECT and an if rather than an ASSERT, because an ASSERT would leave the test with the
    // clipboard still open.
    EXPECT_NE(bitmap, nullptr);
    if (bitmap) {
        EXPECT_EQ(Mismatches(BitmapPixels(bitmap), expected_), "");
    }
    ::CloseClipboard();
}

TEST_F(CaptureTest, TheWindowShowsTheCaptureAndTheNextNumber) {
    // In client coordinates; it is moved by the client area's screen position further down, before
    // the screen is grabbed.
    const RECT thumbnail = MainControlBox(L"Image1");
    EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"0"); }))
        << "the counter shows 0";
    // The first round saves number 0 and waits for the counter to show 1, the second saves 1 and
    // waits for 2. The number shown is thus the one the next capture will use.
    for (int i = 0; i < 2; ++i) {
        PressCapture();
        ASSERT_TRUE(Saved(L"ZenthaPix" + std::to_wstring(i) + L".bmp"));
        const std::wstring next = std::to_wstring(i + 1);
        EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(next); }))
            << "the counter shows " << Narrow(next);
    }
    // The thumbnail has to match the second capture, the latest one, so it is compared with file 1
    // and not file 0.
    const auto capture = LoadBmpWithSystem(directory_.File(L"ZenthaPix1.bmp"));
    ASSERT_TRUE(capture);
    RECT onScreen = thumbnail;
    const RECT client = glint_->ClientOnScreen();
    ::OffsetRect(&onScreen, client.left, client.top);
    // Kept outside the lambda so that, when the wait runs out, the failure prints what was wrong
    // at the last try.
    std::string problem;
    EXPECT_TRUE(WaitFor([&] {
        problem = ScaledCopyProblem(GrabScreen(onScreen), *capture);
        return problem.empty();
    })) << problem;
}

TEST_F(CaptureTest, TheMainWindowIsNotInTheCaptureWhenMovedOverTheRectangle) {
    ::SetWindowPos(glint_->main(), HWND_TOP, 150, 120, 0, 0, SWP_NOSIZE);
    // The window belongs to another process, so the test waits until the move has taken effect and
    // nothing is left to repaint. Otherwise the capture could start before the window really
    // covers the pattern.
    ASSERT_TRUE(WaitFor([&] {
        RECT r{};
        ::GetWindowRect(glint_->main(), &r);
        return r.left == 150 && !::GetUpdateRect(glint_->main(), nullptr, FALSE);
    }));
    // Posted, so this thread, which owns the pattern window, goes on pumping
    // its messages and repaints what the program's window uncovers.
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    // The pattern must be whole, although the window lay over part of it when the button was
    // pressed.
    ExpectSavedPattern(L"ZenthaPix0.bmp");
    RECT r{};
    ::GetWindowRect(glint_->main(), &r);
    EXPECT_EQ(r.left, 150) << "the window comes back where it was";
}

TEST_F(CaptureTest, TheWindowComesBackInFrontWithItsTitleBarDrawnActive) {
    const HWND main = glint_->main();
    ::SetForegroundWindow(main);
    RECT bar{};
    ::GetWindowRect(main, &bar);
    // Cuts the window's rectangle off where the client area begins, leaving the strip above it in
    // screen coordinates.
    bar.bottom = glint_->ClientOnScreen().top;
    // An empty strip would make the pixel comparisons below pass without looking at anything.
    ASSERT_GT(bar.bottom, bar.top);
    // The title bar as the active window has it, settled.
    Pixels before;
    // Settled means two successive grabs are equal. The first grab cannot pass, since `before` is
    // still empty then; each later one is compared with the grab before it. The last of them stays
    // in `before` as the reference for the check after the capture.
    ASSERT_TRUE(WaitFor([&] {
        if (::GetForegroundWindow() != main || ::GetUpdateRect(main, nullptr, FALSE)) return false;
        const Pixels now = GrabScreen(bar);
        const bool settled = !before.data.empty() && now.data == before.data;
        before = now;
        return settled;
    })) << "the main window did not come to the front";
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    // Both are asked for together: a window can be in the foreground before its title bar has been
    // redrawn as active.
    EXPECT_TRUE(WaitFor([&] {
        return ::GetForegroundWindow() == main && GrabScreen(bar).data == before.data;
    })) << "after the capture the title bar is not drawn as it was, in front";
}

TEST_F(CaptureTest, CounterNamesHaveNoLeadingZerosAndAdvanceOnlyInCounterMode) {
    SetPrefix(L"Shot");
    std::vector<std::wstring> expected;
    // Runs to 10 so that the names go from one digit to two: Shot9.bmp is followed by Shot10.bmp.
    for (int i = 0; i <= 10; ++i) {
        const std::wstring name = L"Shot" + std::to_wstring(i) + L".bmp";
        PressCapture();
        ASSERT_TRUE(Saved(name)) << "capture " << i;
        expected.push_back(name);
    }
    // The listing is compared in string order, where Shot10.bmp comes after Shot1.bmp and before
    // Shot2.bmp, not in the order the captures were taken.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(directory_.Files(), expected);

    // Time-stamp captures leave the counter alone; switching back goes on
    // from the number last shown.
    DoubleClickSaveType();
    // The times before and after the capture bracket the stamp, whose exact second the test cannot
    // know.
    SYSTEMTIME before{};
    ::GetLocalTime(&before);
    PressCapture();
    // Eleven counter files, 0 to 10, and the time-stamped one. Its name is not known beforehand,
    // so the files are counted instead.
    ASSERT_TRUE(WaitFor([&] { return HoldsNamedFiles(12); }));
    ASSERT_TRUE(glint_->Settled());
    SYSTEMTIME after{};
    ::GetLocalTime(&after);
    std::wstring stamped;
    for (const std::wstring& name : directory_.Files()) {
        // Only the time-stamped name has a hyphen; the prefix and the counter names have none.
        if (name.find(L'-') != std::wstring::npos) stamped = name;
    }
    // Four characters of prefix, then 6 for the date, 1 hyphen, 6 for the time and 4 for the
    // extension: 21 in all.
    ASSERT_EQ(stamped.size(), 4 + 17u) << "prefix, yymmdd-hhmmss.bmp";
    // Each field is padded to two digits and runs from year to second, so comparing the names as
    // strings compares the times. 09:05:02 on 7 March 2024 gives Shot240307-090502.bmp.
    auto stamp = [](const SYSTEMTIME& t) {
        wchar_t text[32];
        std::swprintf(text, 32, L"Shot%02d%02d%02d-%02d%02d%02d.bmp", t.wYear % 100, t.wMonth,
                      t.wDay, t.wHour, t.wMinute, t.wSecond);
        return std::wstring(text);
    };
    EXPECT_GE(stamped, stamp(before));
    EXPECT_LE(stamped, stamp(after));

    DoubleClickSaveType();
    // Numbers 0 to 10 are used and the time-stamped capture took none, so this one gets 11.
    PressCapture();
    EXPECT_TRUE(Saved(L"Shot11.bmp"));
}

TEST_F(CaptureTest, PrefixesAreUsedExactlyAsTyped) {
    const std::wstring prefixes[] = {L"", L"Снимок", L"スクショ", L"two words "};
    int counter = 0;
    for (const std::wstring& prefix : prefixes) {
        SetPrefix(prefix);
        // The counter runs on across changes of prefix: the second name is Снимок1.bmp and the
        // fourth "two words 3.bmp", with the space at the end of the prefix kept.
        const std::wstring name = prefix + std::to_wstring(counter++) + L".bmp";
        PressCapture();
        EXPECT_TRUE(Saved(name)) << name.size() << " characters";
    }
    EXPECT_EQ(directory_.Files().size(), std::size(prefixes));
}

TEST_F(CaptureTest, APrefixWithAFolderSavesThereOrSaysWhichFolderIsMissing) {
    const Subfolder shots(directory_.File(L"Shots"));
    ASSERT_TRUE(shots.Create());
    SetPrefix(L"Shots\\Zen");
    PressCapture();
    ASSERT_TRUE(Saved(L"Shots\\Zen0.bmp"));
    ExpectSavedPattern(L"Shots\\Zen0.bmp");

    // The path resolves to Up beside the Shots folder. The number is 1 because the capture into
    // Shots used 0.
    SetPrefix(L"Shots\\..\\Up");  // a part that climbs back
    PressCapture();
    ASSERT_TRUE(Saved(L"Up1.bmp"));

    SetPrefix(L"Missing\\Zen");
    PressCapture();
    // Two captures have succeeded, so the name that fails, and that the message must give, carries
    // number 2.
    std::wstring message;
    ASSERT_TRUE(Said(message));
    SCOPED_TRACE(Narrow(message));
    EXPECT_NE(message.find(L"\"Missing\\Zen2.bmp\""), std::wstring::npos) << "names the file";
    EXPECT_NE(message.find(L"folder \"Missing\""), std::wstring::npos) << "names the folder";
    // Either wording is accepted, as the text comes from the system and not from the program.
    EXPECT_TRUE(message.find(L"not found") != std::wstring::npos ||
                message.find(L"cannot find") != std::wstring::npos)
        << "gives the system's reason";
    EXPECT_EQ(::GetFileAttributesW(directory_.File(L"Missing").c_str()), INVALID_FILE_ATTRIBUTES)
        << "no folder was made";
    // Zen0.bmp inside Shots is not expected here: the list covers the files lying directly in the
    // directory.
    EXPECT_EQ(directory_.Files(), std::vector<std::wstring>{L"Up1.bmp"}) << "nothing else written";

    SetPrefix(L"Shots\\Zen");
    PressCapture();
    EXPECT_TRUE(Saved(L"Shots\\Zen2.bmp")) << "the counter stayed at 2";
}

// Where the message box lies on the screen, and whether it lies within `area`.
::testing::AssertionResult Within(HWND window, const RECT& area, const char* what) {
    RECT r{};
    if (!::GetWindowRect(window, &r)) return ::testing::AssertionFailure() << what << " is gone";
    // The right and bottom edges of a RECT lie just outside it, so equal edges still count as
    // within.
    if (r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << what << " at (" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom
           << ") is not within the work area (" << area.left << ", " << area.top << ")-("
           << area.right << ", " << area.bottom << ")";
}

// A prefix of 300 characters: the message naming the file is wider than the
// screen unless the name is broken; the whole box, its title and its OK lie
// within the work area, nothing covers OK, and nothing of the name is lost.
TEST_F(CaptureTest, AMessageNamingAVeryLongFileFitsTheScreen) {
    // With "0.bmp" added the name has 305 characters, beyond the 255 that Windows file systems
    // allow for one name, so the save fails and the message comes up.
    const std::wstring prefix(300, L'W');
    SetPrefix(prefix);
    PressCapture();
    const HWND dialog = glint_->WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "no message";
    // On the screen and taking input, as the user sees it.
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(dialog) && ::GetForegroundWindow() == dialog; }))
        << "the message is not in front";
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(Within(dialog, work, "the message box"));
    const HWND ok = ::FindWindowExW(dialog, nullptr, L"Button", nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(Within(ok, work, "its OK button"));
    // Looks at the direct children one by one, so a text or icon sticking out is found even when
    // the box and its button fit.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::IsWindowVisible(child)) {
            EXPECT_TRUE(Within(child, work, "a part of the box"));
        }
    }
    const std::wstring text = Glint::DialogText(dialog);
    // The name may be broken over several lines, so the breaks are taken out before it is looked
    // for in one piece.
    EXPECT_NE(WithoutLineBreaks(text).find(L"\"" + prefix + L"0.bmp\""), std::wstring::npos)
        << "the whole name is shown: " << Narrow(text);
    // Nothing covers OK where the mouse would press it.
    RECT button{};
    ::GetWindowRect(ok, &button);
    // Asks the system which window a click at the button's centre would reach.
    EXPECT_EQ(::WindowFromPoint(POINT{(button.left + button.right) / 2,
                                      (button.top + button.bottom) / 2}),
              ok);
    PressKeys({VK_RETURN});
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(dialog); })) << "Enter presses OK";
    EXPECT_TRUE(glint_->Settled());
}

TEST_F(CaptureTest, FailedSavesSayWhyKeepTheCounterAndWriteNothing) {
    // Each fails for its own reason: characters not allowed in names, a control character, a
    // folder part ending in a dot, and a name that is too long. The colon is special, since NTFS
    // reads what follows it as a stream of a file "ab"; such a file would show up in the directory
    // check after the loop.
    const std::wstring prefixes[] = {
        L"ab:c", L"a<b", L"what?", L"tab\t", L"Shots.\\x", std::wstring(300, L'x'),
    };
    for (const std::wstring& prefix : prefixes) {
        SetPrefix(prefix);
        PressCapture();
        std::wstring message;
        ASSERT_TRUE(Said(message)) << Narrow(prefix);
        SCOPED_TRACE("prefix \"" + Narrow(prefix) + "\", message \"" + Narrow(message) + "\"");
        EXPECT_NE(message.find(L"could not be saved"), std::wstring::npos);
        // A name too wide for the screen is broken over lines of its own.
        EXPECT_NE(WithoutLineBreaks(message).find(prefix + L"0.bmp"), std::wstring::npos)
            << "the message names the file";
        EXPECT_NE(message.find(L"is on the clipboard"), std::wstring::npos)
            << "and says where the capture is";
        EXPECT_FALSE(::IsIconic(glint_->main())) << "the window is back";
    }
    // Reports each file found by name, where a bare check for an empty directory would only say
    // that something was there.
    for (const std::wstring& name : directory_.Files()) ADD_FAILURE() << "wrote " << Narrow(name);
    SetPrefix(L"After");
    PressCapture();
    EXPECT_TRUE(Saved(L"After0.bmp")) << "the counter did not advance on failures";

    // With the counter at 1, the prefix COM names a device, not a file.
    SetPrefix(L"COM");
    PressCapture();
    std::wstring message;
    ASSERT_TRUE(Said(message));
    EXPECT_NE(message.find(L"\"COM1.bmp\""), std::wstring::npos) << Narrow(message);
    EXPECT_NE(message.find(L"device"), std::wstring::npos) << Narrow(message);
    SetPrefix(L"After");
    PressCapture();
    EXPECT_TRUE(Saved(L"After1.bmp"));
}

// A file of the name the counter gives, held open by another program without
// sharing: it counts as taken like any other, so the capture goes to the next
// name and the file keeps its contents.
TEST_F(CaptureTest, AFileInUseIsLeftAloneAndTheCaptureTakesTheNextName) {
    SetPrefix(L"Locked");
    const std::wstring path = directory_.File(L"Locked0.bmp");
    // Share mode 0 keeps other programs from opening the file for reading or writing while the
    // handle lives, and CREATE_NEW makes sure the test itself made the file.
    glint::unique_hfile locked(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                             nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(locked) << ErrorText(::GetLastError());
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(locked.get(), "old", 3, &written, nullptr));

    PressCapture();
    ASSERT_TRUE(Saved(L"Locked1.bmp"));
    ExpectSavedPattern(L"Locked1.bmp");
    // Closed before the file is read back, since the refusal to share would stop this process's
    // own second open as well.
    locked.reset();
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(directory_.Files(), (std::vector<std::wstring>{L"Locked0.bmp", L"Locked1.bmp"}))
        << "no temporary file is left behind";
    // Number 0 was passed over and 1 used, so the next is 2.
    EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"2"); }))
        << "the counter goes on from the name taken";
}

TEST_F(CaptureTest, AClipboardHeldByAnotherProgramStillSavesTheCapture) {
    ASSERT_TRUE(OpenClipboardPatiently(pattern_->hwnd()));
    ::EmptyClipboard();
    ::SetClipboardData(CF_UNICODETEXT, [] {
        // Five wide characters, the terminating zero included.
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof L"mine");
        std::memcpy(::GlobalLock(memory), L"mine", sizeof L"mine");
        ::GlobalUnlock(memory);
        return memory;
    }());
    // Held open by this process while the capture runs.
    PressCapture();
    std::wstring message;
    // Kept in a variable so that the clipboard is closed before the ASSERT can leave the test;
    // left open, it would be in the way of the tests that follow.
    const bool said = Said(message);
    ::CloseClipboard();
    ASSERT_TRUE(said);
    EXPECT_NE(message.find(L"clipboard was in use"), std::wstring::npos) << Narrow(message);
    EXPECT_NE(message.find(L"It was saved"), std::wstring::npos) << Narrow(message);
    ExpectSavedPattern(L"ZenthaPix0.bmp");

    ASSERT_TRUE(OpenClipboardPatiently(pattern_->hwnd()));
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT)) << "the clipboard was left alone";
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_BITMAP));
    ::CloseClipboard();
}

TEST_F(CaptureTest, ABusyClipboardAndAFailedSaveSayBoth) {
    // The bar is not allowed in Windows file names, so the save fails while the open clipboard
    // blocks the copy.
    SetPrefix(L"a|b");
    ASSERT_TRUE(OpenClipboardPatiently(pattern_->hwnd()));
    PressCapture();
    std::wstring message;
    const bool said = Said(message);
    ::CloseClipboard();
    ASSERT_TRUE(said);
    SCOPED_TRACE(Narrow(message));
    EXPECT_NE(message.find(L"could not be saved"), std::wstring::npos);
    EXPECT_NE(message.find(L"not on the clipboard"), std::wstring::npos);
    // Neither wording of the message for a busy clipboard alone may appear, since here nothing was
    // saved.
    EXPECT_EQ(message.find(L"was still saved"), std::wstring::npos);
    EXPECT_EQ(message.find(L"It was saved"), std::wstring::npos);
    EXPECT_TRUE(directory_.Files().empty());
}

TEST_F(CaptureTest, ASaveTypeInTheWrongCaseNamesByTimeStamp) {
    // The settings are written between two runs, so that the new run finds them when it starts.
    CloseGlint();
    settings::Write(L"LastSaveType", L"incremental");
    settings::Write(L"LastCaption", L"Case");
    StartGlint();
    PressCapture();
    // The name holds a time unknown to the test, so it waits for one file, whatever its name.
    ASSERT_TRUE(WaitFor([&] { return HoldsNamedFiles(1); }));
    ASSERT_TRUE(glint_->Settled());
    EXPECT_EQ(directory_.Files()[0].size(), 4 + 17u);

    DoubleClickSaveType();  // any other text becomes "Incremental"
    PressCapture();
    // The time-stamped capture used no number, so the counter still starts at 0.
    EXPECT_TRUE(Saved(L"Case0.bmp"));
}

TEST_F(CaptureTest, TheSaveTypeSurvivesARestartThroughExit) {
    DoubleClickSaveType();  // "Time Stamp"
    ASSERT_TRUE(glint_->Activate());
    PressKeys({VK_CONTROL, 'Q'});
    ASSERT_TRUE(glint_->WaitForExit()) << "Ctrl+Q ends the program";
    // Read only after the process has ended, so it is the value the next run will start from.
    EXPECT_EQ(settings::Read(L"LastSaveType"), L"Time Stamp");
    StartGlint();
    PressCapture();
    ASSERT_TRUE(WaitFor([&] { return HoldsNamedFiles(1); }));
    ASSERT_TRUE(glint_->Settled());
    const std::wstring name = directory_.Files()[0];
    // Nine characters of prefix and 17 of stamp and extension make 26. The hyphen follows the six
    // date digits, at index 15.
    EXPECT_EQ(name.size(), 9 + 17u) << "ZenthaPix, yymmdd-hhmmss.bmp: " << Narrow(name);
    EXPECT_EQ(name.find(L"ZenthaPix"), 0u);
    EXPECT_EQ(name[9 + 6], L'-');
}

}  // namespace
}  // namespace e2e
