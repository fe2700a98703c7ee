// The Capture command: the presses, the area of each capture, the window off
// the screen and back, the grab and the save handed over, and what the user
// is told.
#include "capture/capture_command.h"

#include "capture/capture_naming.h"
#include "capture/capture_offscreen.h"
#include "capture/captures_folder.h"
#include "capture/repaint_wait.h"
#include "capture/save/save_queue.h"
#include "capture/screen_grab.h"
#include "platform/application.h"
#include "platform/dpi_scope.h"
#include "platform/full_path.h"
#include "platform/message_box.h"
#include "platform/picture.h"
#include "platform/scope_exit.h"

namespace glint {

namespace {

RECT RectOf(const CaptureArea& area) { return RECT{area.left, area.top, area.right, area.bottom}; }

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
        saves_.DeliverOutcomes();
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
    CaptureRun run{pressed.start, keepFront, {}};
    CaptureProblem problem;
    if (area.problem != CaptureStep::None) {
        problem.failed = area.problem;
    } else if (std::optional<CaptureProblem> ended = TakeCapture(area.area, run)) {
        problem = std::move(*ended);
    } else {
        return;  // handed to the save thread, the capture tells how it ended once saved
    }
    // A capture that was not saved lets its file go.
    run.save = {};
    FinishCapture(run, problem, keepFront);
}

GameWindowArea CaptureCommand::AreaFor(const Pressed& pressed) const {
    if (areaChoice_ == CaptureAreaChoice::TopLeft)
        return GameWindowArea{CaptureStep::None, kTopLeftArea};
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

std::optional<CaptureProblem> CaptureCommand::TakeCapture(const CaptureArea& area,
                                                          CaptureRun& run) {
    run.save = saves_.Prepare(controls_.prefix.Text());
    const bool keepFront = run.keepFront;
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
    if (!uncovered) return GrabAndSave(area, nullptr, run);
    // From before the window leaves the front until it is back.
    minimisedForCapture_ = !keepFront;
    const ScopeExit notMinimised([this] { minimisedForCapture_ = false; });
    const OffScreen away(window_.hwnd(), keepFront);
    {
        // In the rectangle's physical pixels, as the wait in the grab.
        const PerMonitorDpiScope physicalPixels;
        uncovered->AskUnderneath();
    }
    Application::Get().DoEvents();
    return GrabAndSave(area, &*uncovered, run);
}

std::optional<CaptureProblem> CaptureCommand::GrabAndSave(const CaptureArea& area,
                                                          const UncoveredArea* uncovered,
                                                          CaptureRun& run) {
    const GrabResult grab = CaptureRegion(area, window_.hwnd(), uncovered);
    if (grab.failed != CaptureStep::None) {
        CaptureProblem problem;
        problem.failed = grab.failed;
        problem.clipboard = grab.clipboard;
        return problem;
    }
    // The save first: its thread starts on the file while the thumbnail is drawn.
    const CaptureRun told{run.start, run.keepFront, {}};
    saves_.Save(grab.picture, grab.clipboard, saveFormat_,
                SaveNaming{controls_.prefix.Text(), controls_.saveType.Caption(),
                           controls_.counter.Caption()},
                std::move(run.save),
                [this, told](const SaveOutcome& outcome) { SaveEnded(told, outcome); });
    controls_.thumbnail.SetPicture(grab.picture);
    // The PNG promised beside the bitmap is made from the picture read back.
    if (grab.clipboard == ClipboardKept::Capture) png_.Hold(grab.picture);
    return std::nullopt;
}

void CaptureCommand::SaveEnded(const CaptureRun& run, const SaveOutcome& outcome) {
    if (outcome.counter && window_.IsOpen()) {
        controls_.counter.SetCaption(CounterText(*outcome.counter));
    }
    const CaptureProblem& problem = outcome.problem;
    // The name it was saved under: the first one free.
    if (problem.failed == CaptureStep::None) lastSaved_ = problem.fileName;
    // By the hotkey with the game in front: nothing may take the keyboard
    // from it, unless the user has come to this program since. With this
    // program in front it is told at once, as the button's: the window
    // restored may not be active again yet.
    FinishCapture(run, problem, run.keepFront && !IsThisProgramsWindow(::GetForegroundWindow()));
}

void CaptureCommand::FinishCapture(const CaptureRun& run, const CaptureProblem& problem,
                                   bool quietly) {
    NoteOnThumbnail(problem);
    if (run.start == Start::Hotkey) cue_.HotkeyCaptureEnded(problem.failed == CaptureStep::None);
    // Saved, but perhaps not on the clipboard: that is news too.
    if (!problem.Silent()) Tell(MessageFor(problem), quietly || HiddenAway());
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
    areaChoice_ =
        CaptureAreaFromSetting(ReadSetting(settings_, kKeyCaptureArea, kCaptureAreaTopLeftText));
}

void CaptureCommand::FinishSaves() {
    closing_ = true;
    saves_.Finish();
}

void CaptureCommand::ReadSaveFormat() {
    saveFormat_ = SaveFormatFromSetting(
        ReadSetting(settings_, kKeySaveFormat, SaveFormatText(kDefaultSaveFormat)));
}

void CaptureCommand::ChooseSaveFormat(SaveFormat format) {
    if (format == saveFormat_) return;
    saveFormat_ = format;
    if (const unsigned long error =
            WriteSetting(settings_, kKeySaveFormat, SaveFormatText(format))) {
        ShowError(window_.hwnd(), NotStoredText(L"The save format", L"is used from now on"), error);
    }
}

void CaptureCommand::ChooseCaptureArea(CaptureAreaChoice choice) {
    areaChoice_ = choice;
    if (const unsigned long error =
            WriteSetting(settings_, kKeyCaptureArea, CaptureAreaSettingText(choice))) {
        ShowError(window_.hwnd(), NotStoredText(L"The capture area", L"is used from now on"),
                  error);
    }
}

void CaptureCommand::OpenCapturesFolder() {
    const HWND owner = window_.hwnd();
    // The last capture may still be being saved: its file is the one to
    // select, and how its saving ended is told first, in press order.
    if (saves_.Busy() && !capturing_) {
        saves_.Wait();
        RunPending();
    }
    ShowCapturesFolder(owner, controls_.prefix.Text(), lastSaved_);
}

// The frame's messages are left to the window, with their lParam, unless
// the window is away for a capture.
std::optional<LRESULT> CaptureCommand::HandleMessage(UINT message, WPARAM wParam,
                                                     LPARAM /*lParam*/) {
    switch (message) {
        // Minimised for a capture, the window is away for a moment and comes
        // back in front, drawn afresh: its frame is not drawn minimised nor
        // inactive meanwhile, which would only hold up the grab.
        case WM_NCPAINT:
            if (minimisedForCapture_ && ::IsIconic(window_.hwnd())) return 0;
            return std::nullopt;
        case WM_NCACTIVATE:
            if (!wParam && minimisedForCapture_) {
                return ::DefWindowProcW(window_.hwnd(), message, wParam, -1);
            }
            return std::nullopt;
        case kMsgSavesDone:
            RunPending();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !held_.empty()) {
                ::PostMessageW(window_.hwnd(), kMsgTellHeldMessages, 0, 0);
            }
            return std::nullopt;  // the window's own activation runs too
        case kMsgTellHeldMessages:
            TellHeldMessages();
            return 0;
        default:
            break;
    }
    if (const auto rendered = png_.HandleMessage(window_.hwnd(), message, wParam)) {
        return rendered;
    }
    switch (hotkey_.HandleMessage(message, wParam)) {
        case HotkeyMessage::Pressed:
            Press(Start::Hotkey);
            return 0;
        case HotkeyMessage::Handled:
            return 0;
        case HotkeyMessage::NotMine:
            break;
    }
    return std::nullopt;
}

}  // namespace glint
