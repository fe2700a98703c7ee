// The Capture command: the presses, the area of each capture, the window off
// the screen and back, the read-back into the thumbnail, the naming and the
// saving, and what the user is told.
#include "capture/capture_command.h"

#include "capture/capture_hotkey.h"
#include "capture/capture_naming.h"
#include "capture/capture_offscreen.h"
#include "capture/dib_save.h"
#include "capture/repaint_wait.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/dpi_scope.h"
#include "platform/full_path.h"
#include "platform/message_box.h"
#include "platform/picture.h"

namespace glint {

namespace {

RECT RectOf(const CaptureArea& area) { return RECT{area.left, area.top, area.right, area.bottom}; }

// Sets a flag for as long as it lives.
class ScopedFlag {
public:
    ScopedFlag(bool& flag, bool value) : flag_(flag) { flag_ = value; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace

CaptureCommand::CaptureCommand(Form& window, CaptureControls controls, SettingsPlace settings)
    : window_(window), controls_(controls), settings_(settings) {}

void CaptureCommand::Press(Start start) {
    const Pressed pressed{start, ::GetForegroundWindow()};
    if (capturing_) {
        // A press queued before the window went away, or while a message was
        // shown: taken as another capture once this one is done, never in
        // the middle of it.
        if (waiting_.size() < kMostWaiting) {
            waiting_.push_back(pressed);
        } else {
            ++dropped_;
        }
        return;
    }
    waiting_.push_back(pressed);
    RunPending();
}

void CaptureCommand::RunPending() {
    if (capturing_) return;  // the loop under way takes it
    capturing_ = true;
    while (window_.IsOpen()) {
        while (!waiting_.empty() && window_.IsOpen()) {
            const Pressed next = waiting_.front();
            waiting_.pop_front();
            CaptureOnce(next);
        }
        if (!window_.IsOpen()) break;
        if (dropped_) {
            const unsigned dropped = std::exchange(dropped_, 0u);
            Tell(DroppedPressesText(dropped, kMostWaiting),
                 !closing_ && !IsThisProgramsWindow(::GetForegroundWindow()));
        }
        // The saves done meanwhile, in press order; a press while one of
        // their messages is shown waits, as during a capture.
        if (saves_) saves_->DeliverResults();
        if (waiting_.empty() && !dropped_) break;
    }
    waiting_.clear();
    capturing_ = false;
    // A close asked for meanwhile (Exit during a burst of captures) comes
    // now, from the message loop.
    if (std::exchange(closeWhenDone_, false) && window_.IsOpen()) {
        ::PostMessageW(window_.hwnd(), WM_CLOSE, 0, 0);
    }
}

void CaptureCommand::CaptureOnce(const Pressed& pressed) {
    // The hotkey pressed while one of our own windows is in front is a
    // capture like the button's; with another program in front, that
    // program keeps the front and the keyboard.
    const bool hotkey = pressed.start == Start::Hotkey;
    // A window in front at the press that has gone since (a message box of
    // ours, say) leaves the one in front now.
    const HWND front = ::IsWindow(pressed.front) ? pressed.front : ::GetForegroundWindow();
    const bool keepFront = hotkey && !IsThisProgramsWindow(front);
    const GameWindowArea area = AreaFor(pressed);
    CaptureProblem problem;
    saving_ = pressed.start;
    savingBehindGame_ = keepFront;
    handedToSaves_ = false;
    if (area.problem != CaptureStep::None) {
        problem.failed = area.problem;
    } else {
        problem = TakeCapture(area.area, keepFront);
    }
    // A capture that was not saved lets its file go.
    prepared_.reset();
    // Handed to the save thread, the capture tells how it ended once saved.
    if (handedToSaves_) return;
    NoteOnThumbnail(problem);
    if (!hotkey) {
        if (!problem.Silent()) Tell(MessageFor(problem), false);
    } else if (problem.failed == CaptureStep::None) {
        HotkeyCaptureSaved(problem, keepFront);
    } else {
        HotkeyCaptureFailed(problem, keepFront);
    }
}

GameWindowArea CaptureCommand::AreaFor(const Pressed& pressed) const {
    if (areaChoice_ == CaptureAreaChoice::TopLeft) return GameWindowArea{CaptureStep::None, kTopLeftArea};
    // Physical pixels on every monitor, as the grab takes them.
    const PerMonitorDpiScope physicalPixels;
    // By the hotkey the game is the window in front at the press; by the
    // button, this program's window is, so it is the one in front before.
    // The hotkey pressed with the taskbar, the Start menu or another copy of
    // the program in front takes the one in front before too; with a window
    // of this copy in front, the capture says so.
    // A game that has closed or been minimised since the press is told.
    HWND game = pressed.front;
    if (pressed.start != Start::Hotkey) {
        game = follower_.LastInFront(window_.hwnd());
    } else if (!IsThisProgramsWindow(game)) {
        const GameVerdict verdict = JudgeWindow(game);
        if (verdict == GameVerdict::Shell || verdict == GameVerdict::Ours ||
            verdict == GameVerdict::Tool) {
            game = follower_.LastInFront(window_.hwnd());
        }
    }
    return GameWindowClientArea(game);
}

CaptureProblem CaptureCommand::TakeCapture(const CaptureArea& area, bool keepFront) {
    PrepareSave();
    std::optional<UncoveredArea> uncovered;
    {
        // The main window's place in the area's physical pixels; only here
        // and in the grab, so no window is ever made in this awareness.
        const PerMonitorDpiScope physicalPixels;
        // Left where it is when nothing of it shows in the area (it lies
        // beside it, or under the game, or is hidden in the notification
        // area): the program in front sees no window change at all, and
        // nothing needs repainting.
        const bool onScreen = ::IsWindowVisible(window_.hwnd()) != FALSE;
        if (onScreen && (!keepFront || ShowsWithin(window_.hwnd(), RectOf(area)))) {
            uncovered.emplace(window_.hwnd(), RectOf(area));
        }
    }
    if (!uncovered) return GrabAndSave(area, nullptr);
    // From before the window leaves the front until it is back.
    const ScopedFlag minimised(minimisedForCapture_, !keepFront);
    const OffScreen away(window_.hwnd(), keepFront);
    {
        // In the rectangle's physical pixels, as the wait in the grab.
        const PerMonitorDpiScope physicalPixels;
        uncovered->AskUnderneath();
    }
    Application::Get().DoEvents();
    return GrabAndSave(area, &*uncovered);
}

CaptureProblem CaptureCommand::GrabAndSave(const CaptureArea& area, const UncoveredArea* uncovered) {
    unique_hbitmap kept;
    const GrabResult grab = Grab(area, kept, uncovered);

    CaptureProblem problem;
    std::shared_ptr<Picture> picture;
    switch (grab) {
        case GrabResult::OnClipboard: {
            clipboard_guard clipboard(window_.hwnd(), kClipboardWaitMs);
            // Read back only what this program put there (any of its windows
            // may own the clipboard): if another program has replaced it
            // meanwhile, its picture must not be saved as the capture.
            if (!clipboard) {
                problem.failed = CaptureStep::ReopenClipboard;
                return problem;
            }
            if (!IsThisProgramsWindow(::GetClipboardOwner())) {
                problem.failed = CaptureStep::ClipboardTaken;
                return problem;
            }
            picture = Picture::FromBitmap(
                CopyToDibSection(static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))));
            if (!picture) {
                problem.failed = CaptureStep::ReadBack;
                return problem;
            }
            break;
        }
        case GrabResult::ClipboardBusy:
            problem.clipboard = ClipboardKept::Busy;
            picture = Picture::FromBitmap(std::move(kept));
            break;
        case GrabResult::ClipboardRefused:
            problem.clipboard = ClipboardKept::Refused;
            picture = Picture::FromBitmap(std::move(kept));
            break;
        case GrabResult::ScreenUnreadable:
            problem.failed = CaptureStep::ReadScreen;
            return problem;
    }
    if (!picture) {
        problem.failed = CaptureStep::KeepPicture;
        return problem;
    }
    // The save first: its thread starts on the file while the thumbnail is drawn.
    const CaptureProblem saved = Save(picture, problem.clipboard);
    controls_.thumbnail.SetPicture(picture);
    return saved;
}

void CaptureCommand::HotkeyCaptureSaved(const CaptureProblem& problem, bool quietly) {
    cue_.HotkeyCaptureEnded(true);
    // Saved, but perhaps not on the clipboard: that is news too.
    if (!problem.Silent()) Tell(MessageFor(problem), quietly || HiddenAway());
}

void CaptureCommand::HotkeyCaptureFailed(const CaptureProblem& problem, bool quietly) {
    cue_.HotkeyCaptureEnded(false);
    Tell(MessageFor(problem), quietly || HiddenAway());
}

std::wstring CaptureCommand::MessageFor(const CaptureProblem& problem) const {
    const std::wstring reason = problem.systemError ? SystemErrorText(problem.systemError) : L"";
    return CaptureProblemText(problem, reason);
}

void CaptureCommand::NoteOnThumbnail(const CaptureProblem& problem) {
    if (!window_.IsOpen()) return;
    const std::wstring reason = problem.systemError ? SystemErrorText(problem.systemError) : L"";
    unsigned long ignored = 0;
    const std::wstring full =
        problem.failed == CaptureStep::None ? FullPathOf(problem.fileName, ignored) : L"";
    controls_.thumbnail.SetToolTip(
        ThumbnailTipText(problem, full.empty() ? problem.fileName : full, reason));
}

void CaptureCommand::Tell(const std::wstring& message, bool held) {
    if (!held || closing_ || !window_.IsOpen()) {
        ShowError(window_.hwnd(), message, 0);
        return;
    }
    // A message box now would take the keyboard from the game: the taskbar
    // button flashes until the user comes to the window.
    held_.push_back(message);
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = window_.hwnd();
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    ::FlashWindowEx(&flash);
}

void CaptureCommand::TellHeldMessages() {
    if (held_.empty() || !window_.IsOpen()) return;
    const std::vector<std::wstring> messages = std::exchange(held_, {});
    FLASHWINFO stop{};
    stop.cbSize = sizeof stop;
    stop.hwnd = window_.hwnd();
    stop.dwFlags = FLASHW_STOP;
    ::FlashWindowEx(&stop);
    ShowError(window_.hwnd(), HeldMessagesText(messages), 0);
}

void CaptureCommand::ToggleSaveType() {
    controls_.saveType.SetCaption(ToggledSaveType(controls_.saveType.Caption()));
}

void CaptureCommand::ReadCaptureArea() {
    areaChoice_ = CaptureAreaFromSetting(ReadSetting(settings_.application, settings_.section,
                                                     kKeyCaptureArea, kCaptureAreaTopLeftText));
}

void CaptureCommand::ChooseCaptureArea(CaptureAreaChoice choice) {
    areaChoice_ = choice;
    if (const unsigned long error = WriteSetting(settings_.application, settings_.section,
                                                 kKeyCaptureArea, CaptureAreaSettingText(choice))) {
        ShowError(window_.hwnd(),
                  L"The capture area is used from now on, but it could not be saved for the next "
                  L"start.",
                  error);
    }
}

bool CaptureCommand::HandleMessage(UINT message, WPARAM wParam) {
    if (message == kMsgSavesDone) {
        RunPending();
        return true;
    }
    if (message == WM_ACTIVATE) {
        if (LOWORD(wParam) != WA_INACTIVE && !held_.empty()) {
            ::PostMessageW(window_.hwnd(), kMsgTellHeldMessages, 0, 0);
        }
        return false;  // the window's own activation runs too
    }
    if (message == kMsgTellHeldMessages) {
        TellHeldMessages();
        return true;
    }
    return HandleHotkeyMessage(message, wParam);
}

}  // namespace glint
