// What went wrong in a capture, as one value: the step that failed, the
// system's reason, and what was kept of the capture. Turned into the user's
// message in one place. Portable: no Win32 here.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace glint {

enum class CaptureStep {
    None,             // nothing failed
    ReadScreen,       // the screen could not be read
    KeepPicture,      // the clipboard did not take it, and it could not be kept in memory
    ReopenClipboard,  // put on the clipboard, which then could not be opened to read it back
    ClipboardTaken,   // another program replaced it on the clipboard before it was saved
    ReadBack,         // on the clipboard, but it could not be read back from there
    NameRefused,      // the file name cannot be saved as built; `detail` says why
    FolderMissing,    // the folder in the name (`detail`) could not be opened
    FolderIsFile,     // the folder in the name (`detail`) is a file
    WriteFile,        // the file could not be written
    EveryNameTaken,   // the naming has no free name left; `fileName` is the last one tried
    // Capturing the game's window, before anything is read or written:
    NoGameWindow,         // no window of another program was in front
    GameWindowGone,       // it closed before it could be captured
    GameWindowMinimised,  // it is minimised, so nothing of it is on the screen
    GameWindowOurs,       // the window in front is one of this program's own
    GameWindowOffScreen,  // no part of its client area is on a monitor
};

// Where the capture is, besides the file.
enum class ClipboardKept {
    Capture,  // the clipboard holds it
    Busy,     // another program held the clipboard
    Refused,  // the clipboard opened but did not take it
};

struct CaptureProblem {
    CaptureStep failed = CaptureStep::None;
    unsigned long systemError = 0;  // 0: the system gave no reason
    ClipboardKept clipboard = ClipboardKept::Capture;
    std::wstring fileName;  // the name the capture was to be saved as
    std::wstring detail;

    // Saved and on the clipboard: nothing to tell the user.
    bool Silent() const {
        return failed == CaptureStep::None && clipboard == ClipboardKept::Capture;
    }
};

// The message for the user; `systemReason` is the system's text for
// `systemError` (empty when there is none). Empty when there is nothing to say.
std::wstring CaptureProblemText(const CaptureProblem& problem, std::wstring_view systemReason);

// What the thumbnail's tooltip says of the last capture: "Saved as " and
// `fullPath` (with a note when it is not on the clipboard), or why it was
// not saved, as the message said.
std::wstring ThumbnailTipText(const CaptureProblem& problem, std::wstring_view fullPath,
                              std::wstring_view systemReason);

// The one message for the messages of captures by the capture key that were
// held back while another program was in front, oldest first. The same
// message several times is given once, with how often; past a handful of
// different ones the rest are counted.
std::wstring HeldMessagesText(std::span<const std::wstring> messages);

// Presses beyond the ones waiting while captures ran, which were not taken.
std::wstring DroppedPressesText(unsigned dropped, unsigned mostWaiting);

}  // namespace glint
