// The Capture command: one object that owns the capture state of the main
// window (the presses waiting while a capture runs, the system-wide hotkey)
// and runs each capture: the window off the screen and back, the grab, the
// read-back into the thumbnail, the naming and the saving.
#pragma once

#include <windows.h>

#include <deque>
#include <optional>
#include <string>

#include "capture/capture_area.h"
#include "capture/capture_cue.h"
#include "capture/capture_hotkey.h"
#include "capture/capture_problem.h"
#include "capture/hotkey_choice.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/handles.h"
#include "platform/settings_store.h"

namespace glint {

class Picture;
class UncoveredArea;

// The main window's controls the command reads and writes: the capture's
// state lives in them.
struct CaptureControls {
    TextBox& prefix;      // the file-name prefix
    Label& saveType;      // "Incremental" or "Time Stamp"
    Label& counter;       // the next counter value
    ImageBox& thumbnail;  // the last capture
};

enum class GrabResult {
    OnClipboard,       // the clipboard holds the capture
    ClipboardBusy,     // another program held the clipboard; `kept` has the capture
    ClipboardRefused,  // the clipboard opened but did not take it; `kept` has it
    ScreenUnreadable,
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
    // runs, it waits and runs once that one is done.
    void Press(Start start);

    // Copies `area` of the display into a new bitmap and puts it on the
    // clipboard. When the clipboard does not take it, `kept` receives the
    // bitmap so the capture is not lost. With `uncovered`, a grab that still
    // shows the main window's old pixels is taken again once the programs
    // underneath have repainted (within the wait's bound).
    GrabResult Grab(const CaptureArea& area, unique_hbitmap& kept,
                    const UncoveredArea* uncovered = nullptr);

    // Counter naming and time-stamp naming, one for the other.
    void ToggleSaveType();

    // The hotkey from the settings, registered once the window exists;
    // unregistered when the window closes.
    void RegisterHotkey();
    void UnregisterHotkey();
    // The hotkey's messages to the main window; false for any other message.
    bool HandleMessage(UINT message, WPARAM wParam);

    // The hotkey chosen (nothing: none), and whether this program holds it
    // (or has let it go only while it is being chosen).
    std::optional<Hotkey> CurrentHotkey() const { return hotkey_; }
    bool HotkeyHeld() const { return hotkeyRegistered_ || hotkeyPaused_; }
    // While the user chooses a key, the key in force is let go, so pressed it
    // reaches the window choosing instead of capturing; then it is taken again.
    void PauseHotkey(bool paused);
    // Takes `chosen` (nothing: no hotkey) as the capture hotkey at once and
    // stores it; the old key is released only once the new one is held and
    // stored, so on any failure the old one stays.
    HotkeyChange ChangeHotkey(std::optional<Hotkey> chosen);

    // The sound that ends a hotkey capture.
    CaptureCue& Cue() { return cue_; }

    // Opens the file manager on the folder the next capture goes to, with
    // the last capture of this run selected when it is there.
    void OpenCapturesFolder();

private:
    void CaptureOnce(Start start, const CaptureArea& area);
    CaptureProblem GrabAndSave(const CaptureArea& area, const UncoveredArea& uncovered);
    CaptureProblem Save(const Picture& picture, ClipboardKept clipboard);
    void Tell(const CaptureProblem& problem) const;
    void TellHotkeyTaken();

    Form& window_;
    CaptureControls controls_;
    SettingsPlace settings_;
    bool capturing_ = false;
    // Presses that came while a capture ran, oldest first. One waits at most:
    // a later press takes the place of the one waiting.
    std::deque<Start> waiting_;
    static constexpr std::size_t kMostWaiting = 1;
    bool hotkeyRegistered_ = false;
    bool hotkeyPaused_ = false;
    std::optional<Hotkey> hotkey_;
    // Two ids take turns, so a new key is held before the old one goes.
    WPARAM hotkeyId_ = kCaptureHotkeyId;
    // The name of this run's last saved capture, as it was saved.
    std::wstring lastSaved_;
    CaptureCue cue_{settings_};
    // The key another program holds, until the user has been told.
    std::wstring takenHotkeyText_;
    // Long enough for another program to finish a paste, short enough that a
    // stuck clipboard costs the user only a moment.
    static constexpr DWORD kClipboardWaitMs = 1000;
};

}  // namespace glint
