/*
 * Checks the exact wording of the messages shown when captures go wrong or the capture key is not
 * available. A CaptureProblem is filled in field by field and turned into text together with the
 * system's reason. Held-back messages and dropped presses are summed up from plain lists and
 * counts, and the key notices are built from the key's text. Whole strings are compared, so a
 * change of wording, paragraph breaks or plural forms has to be made here too.
 */
#include "capture/capture_problem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/hotkey/hotkey_text.h"

namespace glint {
namespace {

// The texts in these tests are plain ASCII, so each wide character fits in one byte.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// Every failure and every clipboard outcome: the message names the step, the
// file and folder where there is one, the system's reason, and what became of
// the capture, in that order.
TEST(CaptureProblemTextTest, EachProblemSaysWhatFailedWhyAndWhatWasKept) {
    struct Case {
        CaptureStep failed;
        ClipboardKept clipboard;
        // What this holds depends on the step: the explanation for a refused name, or the folder
        // for the two folder problems. The other steps leave it empty.
        const wchar_t* detail;
        // Passed to the text function beside the problem, not stored in it. When it is empty its
        // paragraph disappears together with the blank line, as the two WriteFile cases show.
        const wchar_t* reason;
        const wchar_t* expected;
    } const cases[] = {
        {CaptureStep::None, ClipboardKept::Capture, L"", L"", L""},
        {CaptureStep::None, ClipboardKept::Busy, L"", L"",
         L"The clipboard was in use by another program, so the capture is not on the clipboard. "
         L"It was saved."},
        {CaptureStep::None, ClipboardKept::Refused, L"", L"",
         L"The clipboard did not take the capture, so it is not on the clipboard. It was saved."},
        {CaptureStep::ReadScreen, ClipboardKept::Capture, L"", L"",
         L"The screen could not be read. Nothing was saved."},
        {CaptureStep::KeepPicture, ClipboardKept::Busy, L"", L"",
         L"The capture could not be kept in memory. Nothing was saved."},
        {CaptureStep::ReopenClipboard, ClipboardKept::Capture, L"", L"",
         L"The capture was put on the clipboard, but the clipboard could not be opened again to "
         L"read it back. Nothing was saved; press Capture again."},
        {CaptureStep::ClipboardTaken, ClipboardKept::Capture, L"", L"",
         L"The capture was put on the clipboard, but another program replaced it before it could "
         L"be saved. Nothing was saved; press Capture again."},
        {CaptureStep::ReadBack, ClipboardKept::Capture, L"", L"",
         L"The capture is on the clipboard, but it could not be read back from there. Nothing was "
         L"saved; press Capture again."},
        {CaptureStep::NameRefused, ClipboardKept::Capture, L"\"COM1\" is the name of a device.", L"",
         L"The capture could not be saved as \"Z0.bmp\".\n\n\"COM1\" is the name of a device.\n\n"
         L"The capture is on the clipboard."},
        {CaptureStep::FolderMissing, ClipboardKept::Capture, L"Shots", L"The path was not found.",
         L"The capture could not be saved as \"Z0.bmp\".\n\nThe folder \"Shots\" could not be "
         L"opened.\n\nThe path was not found.\n\nThe capture is on the clipboard."},
        {CaptureStep::FolderIsFile, ClipboardKept::Busy, L"Shots", L"The directory name is invalid.",
         L"The capture could not be saved as \"Z0.bmp\".\n\n\"Shots\" is a file, not a folder.\n\n"
         L"The directory name is invalid.\n\nThe clipboard was in use by another program, so the "
         L"capture is not on the clipboard."},
        {CaptureStep::WriteFile, ClipboardKept::Refused, L"", L"Access is denied.",
         L"The capture could not be saved as \"Z0.bmp\".\n\nAccess is denied.\n\nThe clipboard did "
         L"not take the capture, so it is not on the clipboard."},
        {CaptureStep::WriteFile, ClipboardKept::Capture, L"", L"",
         L"The capture could not be saved as \"Z0.bmp\".\n\nThe capture is on the clipboard."},
        {CaptureStep::EveryNameTaken, ClipboardKept::Capture, L"", L"",
         L"The capture could not be saved: every name it could take is in use, up to \"Z0.bmp\". "
         L"Nothing was written.\n\nThe capture is on the clipboard."},
        // Before the grab: the clipboard was not touched, so it goes unmentioned.
        {CaptureStep::NoGameWindow, ClipboardKept::Capture, L"", L"",
         L"There is no game window to capture: no window of another program was in front. Bring "
         L"the game to the front first. Nothing was saved."},
        {CaptureStep::GameWindowGone, ClipboardKept::Capture, L"", L"",
         L"The game's window closed before it could be captured. Nothing was saved."},
        {CaptureStep::GameWindowMinimised, ClipboardKept::Capture, L"", L"",
         L"The game's window is minimised, so none of it is on the screen. Nothing was saved."},
        {CaptureStep::GameWindowOurs, ClipboardKept::Capture, L"", L"",
         L"The window in front is one of this program's own, not the game's: press the capture "
         L"key while the game is in front. Nothing was saved."},
        {CaptureStep::GameWindowOffScreen, ClipboardKept::Capture, L"", L"",
         L"No part of the game window's inside is on a monitor. Nothing was saved."},
    };
    // Where the step fails before saving, the clipboard's state is not added as a paragraph:
    // KeepPicture with a busy clipboard says nothing about it. From the naming of the file onward,
    // the last paragraph tells whether the capture is on the clipboard.
    for (const Case& c : cases) {
        CaptureProblem problem;
        problem.failed = c.failed;
        problem.clipboard = c.clipboard;
        // Set for all cases, including those whose message must not mention a file, so a name
        // slipping into the ReadScreen text, for example, would be noticed.
        problem.fileName = L"Z0.bmp";
        problem.detail = c.detail;
        const std::wstring text = CaptureProblemText(problem, c.reason);
        EXPECT_EQ(text, c.expected) << Narrow(text);
        // Silent() and the text must agree. Of these cases just the first, no failed step and the
        // capture on the clipboard, is silent; a save without the clipboard copy still gives a
        // message.
        EXPECT_EQ(problem.Silent(), text.empty()) << Narrow(text);
    }
}

// The messages held back while the game was in front, given in one message
// when the main window is next activated.
TEST(HeldMessagesTextTest, OneMessageForAllWithRepeatsCountedAndTheRestSummed) {
    // The opening number counts captures, not kinds of message. Equal messages are merged and
    // stand where they were first seen, so B, A, B, B gives B three times and then A. At most four
    // kinds are written out: in A, B, C, D, E, F, E the last two kinds are summed as two E and one
    // F, 3 more captures.
    struct Case {
        const char* what;
        std::vector<std::wstring> held;
        const wchar_t* expected;
    } const cases[] = {
        {"none", {}, L""},
        {"one", {L"A."},
         L"A capture by the capture key went wrong while another program was in front:\n\nA."},
        {"two different", {L"A.", L"B."},
         L"2 captures by the capture key went wrong while another program was in front:\n\nA."
         L"\n\nB."},
        {"repeats counted, first seen first", {L"B.", L"A.", L"B.", L"B."},
         L"4 captures by the capture key went wrong while another program was in front:\n\n"
         L"3 times: B.\n\nA."},
        {"past four kinds the rest are counted", {L"A.", L"B.", L"C.", L"D.", L"E.", L"F.", L"E."},
         L"7 captures by the capture key went wrong while another program was in front:\n\nA."
         L"\n\nB.\n\nC.\n\nD.\n\n... and 3 more captures with other messages."},
        {"one more", {L"A.", L"B.", L"C.", L"D.", L"E."},
         L"5 captures by the capture key went wrong while another program was in front:\n\nA."
         L"\n\nB.\n\nC.\n\nD.\n\n... and 1 more capture with other messages."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeldMessagesText(c.held), c.expected) << c.what;
    }
}

TEST(DroppedPressesTextTest, SaysHowManyWereNotTaken) {
    // The first number is the presses dropped, the second the captures already waiting. One press
    // needs "press" and "was", more need "presses" and "were".
    EXPECT_EQ(DroppedPressesText(1, 20),
              L"1 press of Capture or the capture key came while 20 captures were already "
              L"waiting, and was not taken.");
    EXPECT_EQ(DroppedPressesText(5, 20),
              L"5 presses of Capture or the capture key came while 20 captures were already "
              L"waiting, and were not taken.");
}

TEST(HotkeyTakenNoticeTest, ACopyOfThisProgramIsNamedAsSuch) {
    // The key is named twice, and no registry value is mentioned, unlike the notice for a key
    // taken by another program.
    EXPECT_EQ(HotkeyTakenByCopyNotice(L"Ctrl+Shift+F12"),
              L"The capture key Ctrl+Shift+F12 does not capture here: another copy of this "
              L"program uses Ctrl+Shift+F12, so its captures go where that copy saves them. The "
              L"Capture button of this copy works as always.");
}

TEST(HotkeyTakenNoticeTest, NamesTheKeyAndTheValueToChangeWhereItLives) {
    // The second argument is the registry key in which the setting lives. It is put into the text
    // as it stands, so the user is sent to the place the caller names. The key's text appears at
    // the start and again at the end, where it limits the promise of silence to that one key.
    const std::wstring notice =
        HotkeyTakenNotice(L"Ctrl+Shift+F12", L"HKEY_CURRENT_USER\\Software\\App\\Settings");
    EXPECT_EQ(notice,
              L"The capture key Ctrl+Shift+F12 is in use by another program, so it does not "
              L"capture here; the Capture button works as always.\n\nTo use another key, set the "
              L"text value \"CaptureHotkey\" under HKEY_CURRENT_USER\\Software\\App\\Settings (for "
              L"example \"Ctrl+Alt+F11\" or \"Pause\") and start the program again. This notice "
              L"is not shown again for Ctrl+Shift+F12.");
}

}  // namespace
}  // namespace glint
