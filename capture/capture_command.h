// The Capture command: the presses waiting while a capture runs, the order
// of one capture (its area, the main window off the screen and back, the
// grab, the save handed over and the thumbnail) and the telling of how each
// ended, with the messages held back while the game is in front. The
// hotkey (capture/hotkey/), the saves (capture/save/) and the grab
// (screen_grab.h) are its parts.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_area.h"
#include "capture/capture_cue.h"
#include "capture/capture_problem.h"
#include "capture/game_window.h"
#include "capture/hotkey/capture_hotkey.h"
#include "capture/png_clipboard.h"
#include "capture/save/save_format.h"
#include "capture/save/save_queue.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/handles.h"
#include "platform/settings_store.h"

namespace glint {

// The command's messages to the main window (the hotkey's own is
// kMsgCaptureHotkeyTaken). Posted when the main window is activated with
// messages held back while the game was in front, so they come once the
// window is in front.
inline constexpr UINT kMsgTellHeldMessages = WM_APP + 2;
// Posted by the save thread when saves are done, so they are told in press
// order on the window's thread.
inline constexpr UINT kMsgSavesDone = WM_APP + 14;

class UncoveredArea;

// The main window's controls the command reads and writes: the capture's
// state lives in them.
struct CaptureControls {
    TextBox& prefix;      // the file-name prefix
    Label& saveType;      // "Incremental" or "Time Stamp"
    Label& counter;       // the next counter value
    ImageBox& thumbnail;  // the last capture
};

class CaptureCommand {
public:
    // How a capture was asked for: the button brings the window back active;
    // the hotkey leaves the window that was in front there.
    enum class Start { Button, Hotkey };

    // `window` is the main window, which outlives the command's use.
    CaptureCommand(Form& window, CaptureControls controls, SettingsPlace settings);
    CaptureCommand(const CaptureCommand&) = delete;
    CaptureCommand& operator=(const CaptureCommand&) = delete;

    // A press of the Capture button or the hotkey. Pressed while a capture
    // runs (or while a capture's message is shown), it waits (up to
    // kMostWaiting presses) and runs once the ones before it are done; the
    // user is told of presses beyond that.
    void Press(Start start);

    // Counter naming and time-stamp naming, one for the other.
    void ToggleSaveType();

    // The capture area from the settings, read once the window exists.
    void ReadCaptureArea();
    CaptureAreaChoice CaptureAreaChosen() const { return areaChoice_; }
    // The user's choice: used from the next capture on, and stored.
    void ChooseCaptureArea(CaptureAreaChoice choice);

    // The save format from the settings, read once the window exists.
    void ReadSaveFormat();
    SaveFormat SaveFormatChosen() const { return saveFormat_; }
    // The user's choice: used from the next capture on, and stored when it
    // changes.
    void ChooseSaveFormat(SaveFormat format);

    // A capture, or the telling of how one ended, is under way: the main
    // window must not close now (its close waits, CloseWhenDone).
    bool Busy() const { return capturing_; }
    // Closes the main window once the captures under way are done.
    void CloseWhenDone() { closeWhenDone_ = true; }
    // For a window that is closing: waits until every capture handed to the
    // save thread is saved, and tells the user of any that failed, at once.
    void FinishSaves();

    // The command's messages to the main window and the hotkey's, the
    // window's activation, which shows the messages held back meanwhile, its
    // frame while it is minimised for a capture, and the clipboard's asking
    // for the capture's PNG: the result, or nothing for a message the window
    // handles itself.
    std::optional<LRESULT> HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr std::size_t kMostWaiting = 20;

    // The system-wide key that captures like the button.
    CaptureHotkey& CaptureKey() { return hotkey_; }

    // The name of this run's last saved capture, as it was saved (none yet:
    // empty), and whether messages wait for the window to be shown.
    const std::wstring& LastSaved() const { return lastSaved_; }
    bool MessagesHeld() const { return !held_.empty(); }

    // The sound that ends a hotkey capture.
    CaptureCue& Cue() { return cue_; }

    // Opens the file manager on the folder the next capture goes to, with
    // the last capture of this run selected when it is there.
    void OpenCapturesFolder();

private:
    struct Pressed {
        Start start;
        HWND front;  // the window in front at the press
    };
    // What one capture carries from its press to its telling.
    struct CaptureRun {
        Start start;
        // By the hotkey with another program in front, which keeps the front
        // and the keyboard.
        bool keepFront;
        // Made ready once the capture has its area; taken by its save.
        PreparedSave save;
    };
    // Runs the waiting presses and tells how the saves done meanwhile ended,
    // until there is nothing left of either.
    void RunPending();
    void CaptureOnce(const Pressed& pressed);
    // The area of this capture, or why there is none.
    GameWindowArea AreaFor(const Pressed& pressed) const;
    // The problem that ended the capture before its save, or nothing when
    // its save is under way and tells how it ended.
    std::optional<CaptureProblem> TakeCapture(const CaptureArea& area, CaptureRun& run);
    std::optional<CaptureProblem> GrabAndSave(const CaptureArea& area,
                                              const UncoveredArea* uncovered, CaptureRun& run);
    // How the save of `run` ended, on the window's thread.
    void SaveEnded(const CaptureRun& run, const SaveOutcome& outcome);
    // Where every capture ends, saved or not: the thumbnail's note, the cue of
    // a hotkey capture, and the message. `quietly`: another program is in
    // front, so nothing may take the keyboard from it.
    void FinishCapture(const CaptureRun& run, const CaptureProblem& problem, bool quietly);
    // A message at once, or, `held`, kept until the main window is next
    // activated while its taskbar button flashes.
    void Tell(const std::wstring& message, bool held);
    // The main window is hidden in the notification area: a hotkey capture's
    // message waits until it is shown, whoever is in front.
    bool HiddenAway() const { return window_.IsOpen() && !::IsWindowVisible(window_.hwnd()); }
    void TellHeldMessages();
    std::wstring MessageFor(const CaptureProblem& problem) const;
    // The thumbnail's tooltip says where the capture went, or why it went nowhere.
    void NoteOnThumbnail(const CaptureProblem& problem);

    Form& window_;
    CaptureControls controls_;
    SettingsPlace settings_;
    bool capturing_ = false;
    bool closeWhenDone_ = false;
    bool closing_ = false;  // every message is told at once
    // Presses that came while a capture ran, oldest first.
    std::deque<Pressed> waiting_;
    unsigned dropped_ = 0;
    CaptureAreaChoice areaChoice_ = CaptureAreaChoice::TopLeft;
    SaveFormat saveFormat_ = kDefaultSaveFormat;
    SaveQueue saves_{window_, kMsgSavesDone};
    // The main window is being minimised for the capture under way; it is
    // restored, in front again, as soon as the capture is taken.
    bool minimisedForCapture_ = false;
    ForegroundFollower follower_;
    // Messages of hotkey captures while another program was in front.
    std::vector<std::wstring> held_;
    CaptureHotkey hotkey_{window_, settings_};
    // The last capture's PNG on the clipboard, made when a program asks.
    PngOnClipboard png_;
    // The name of this run's last saved capture, as it was saved.
    std::wstring lastSaved_;
    CaptureCue cue_{settings_};
};

}  // namespace glint
