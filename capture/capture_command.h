// The Capture command: one object that owns the capture state of the main
// window (the presses waiting while a capture runs, the system-wide hotkey,
// the capture area, the save format, the saves under way, the messages held
// back while the game is in front) and runs each capture: the window off
// the screen and back, the grab, the read-back into the thumbnail, then the
// naming and the saving on a thread of their own, in press order.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_area.h"
#include "capture/capture_cue.h"
#include "capture/capture_hotkey.h"
#include "capture/capture_problem.h"
#include "capture/game_window.h"
#include "capture/hotkey_choice.h"
#include "capture/hotkey_text.h"
#include "capture/save_format.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/handles.h"
#include "platform/job_queue.h"
#include "platform/settings_store.h"

namespace glint {

class Picture;
class UncoveredArea;
struct CounterChain;
struct PreparedFile;
struct SaveOutcome;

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
    // runs (or while a capture's message is shown), it waits (up to
    // kMostWaiting presses) and runs once the ones before it are done; the
    // user is told of presses beyond that.
    void Press(Start start);
    // Whether the main window is being minimised for the capture under way;
    // it is restored, in front again, as soon as the capture is taken.
    bool MinimisedForCapture() const { return minimisedForCapture_; }

    // Copies `area` of the display into a new bitmap and puts it on the
    // clipboard. When the clipboard does not take it, `kept` receives the
    // bitmap so the capture is not lost. With `uncovered`, a grab that still
    // shows the main window's old pixels is taken again once the programs
    // underneath have repainted (within the wait's bound).
    GrabResult Grab(const CaptureArea& area, unique_hbitmap& kept,
                    const UncoveredArea* uncovered = nullptr);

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

    // The hotkey from the settings, registered once the window exists;
    // unregistered when the window closes.
    void RegisterHotkey();
    void UnregisterHotkey();
    // The hotkey's messages to the main window, and its activation, which
    // shows the messages held back meanwhile; false for a message the
    // window handles itself.
    bool HandleMessage(UINT message, WPARAM wParam);

    static constexpr std::size_t kMostWaiting = 20;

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
    // Runs the waiting presses and tells how the saves done meanwhile ended,
    // until there is nothing left of either.
    void RunPending();
    void CaptureOnce(const Pressed& pressed);
    // The area of this capture, or why there is none.
    GameWindowArea AreaFor(const Pressed& pressed) const;
    CaptureProblem TakeCapture(const CaptureArea& area, bool keepFront);
    CaptureProblem GrabAndSave(const CaptureArea& area, const UncoveredArea* uncovered);
    // Has the save thread make the capture's temporary file while it is
    // taken.
    void PrepareSave();
    // Hands the capture to the save thread, after PrepareSave; it tells how
    // it ended itself.
    CaptureProblem Save(const std::shared_ptr<const Picture>& picture, ClipboardKept clipboard);
    // `gameInFront`: a press by the hotkey that left another program in
    // front.
    void SaveDone(const SaveOutcome& outcome, Start start, bool gameInFront);

    // Where every capture by the hotkey ends, saved or not. `quietly`: another
    // program was in front, so nothing may take the keyboard from it.
    void HotkeyCaptureSaved(const CaptureProblem& problem, bool quietly);
    void HotkeyCaptureFailed(const CaptureProblem& problem, bool quietly);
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

    // Registers `hotkey` for the main window under `id`, named on the window
    // for other copies; false, with the system's `error`, when it is not the
    // program's now (the key held before, if any, named again).
    bool HoldHotkey(const Hotkey& hotkey, WPARAM id, unsigned long& error);
    // Names the key this program holds now on its main window, or none.
    void NameHeldHotkey();
    // Whether a running copy of this program holds the key.
    static bool CopyHolds(const Hotkey& hotkey);
    // The user is told `hotkey` does not capture here, once the window is on
    // the screen; `onceOnly`: not again for a key another program holds that
    // the user was told of before.
    void NoteHotkeyTaken(const Hotkey& hotkey, bool onceOnly);
    bool HandleHotkeyMessage(UINT message, WPARAM wParam);
    void TellHotkeyTaken();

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
    // The saves handed over, done one after another in press order, and the
    // counter as they leave it; made with the first capture.
    std::unique_ptr<JobQueue> saves_;
    std::shared_ptr<CounterChain> counterChain_;
    Start saving_ = Start::Button;   // the press of the capture being taken
    bool savingBehindGame_ = false;  // another program kept the front at it
    bool handedToSaves_ = false;     // its save is under way
    bool minimisedForCapture_ = false;
    bool earlierSavesUnderWay_ = false;       // when the capture's first job went
    std::shared_ptr<PreparedFile> prepared_;  // its file, until its save takes it
    ForegroundFollower follower_;
    // Messages of hotkey captures while another program was in front.
    std::vector<std::wstring> held_;
    bool hotkeyRegistered_ = false;
    bool hotkeyPaused_ = false;
    std::optional<Hotkey> hotkey_;
    // Two ids take turns, so a new key is held before the old one goes.
    WPARAM hotkeyId_ = kCaptureHotkeyId;
    // The name of this run's last saved capture, as it was saved.
    std::wstring lastSaved_;
    CaptureCue cue_{settings_};
    // The key that is taken, until the user has been told, and whether
    // another copy of this program holds it.
    std::wstring takenHotkeyText_;
    bool takenByCopy_ = false;
    // Long enough for another program to finish a paste, short enough that a
    // stuck clipboard costs the user only a moment.
    static constexpr DWORD kClipboardWaitMs = 1000;
};

}  // namespace glint
