// The Capture command: the window off the screen and back, the read-back into
// the thumbnail, the naming and the saving of each capture.
#include "capture/capture_command.h"

#include "capture/capture_naming.h"
#include "capture/dib_save.h"
#include "capture/repaint_wait.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/dwm.h"
#include "platform/message_box.h"
#include "platform/picture.h"

namespace glint {

namespace {

bool IsOurs(HWND hwnd) {
    DWORD pid = 0;
    return hwnd && ::GetWindowThreadProcessId(hwnd, &pid) && pid == ::GetCurrentProcessId();
}

RECT ScreenRect(const CaptureArea& area) { return RECT{area.left, area.top, area.right, area.bottom}; }

// Takes the main window off the screen and brings it back when it goes, on
// every path out of a capture. Brought back by the button, it is active again;
// by the hotkey, the window that was in front stays there with the keyboard.
class OffScreen {
public:
    OffScreen(HWND window, bool keepForeground)
        : window_(window), foreground_(keepForeground ? ::GetForegroundWindow() : nullptr) {
        // With desktop composition, minimising animates; with the animation off
        // the window is gone from the screen as soon as ShowWindow returns.
        dwm::SetTransitionsDisabled(window_, true);
        if (!foreground_) {
            ::ShowWindow(window_, SW_MINIMIZE);
        } else if (::IsWindowVisible(window_) && !::IsIconic(window_)) {
            // Under Wine a window restored from minimised becomes the
            // foreground window even with SW_SHOWNOACTIVATE; hidden and shown
            // with SW_SHOWNA it never takes the activation.
            ::ShowWindow(window_, SW_HIDE);
            hidden_ = true;
        }
    }
    ~OffScreen() {
        if (!foreground_) {
            ::ShowWindow(window_, SW_RESTORE);
        } else if (hidden_) {
            ::ShowWindow(window_, SW_SHOWNA);
            if (::IsWindow(foreground_) && ::GetForegroundWindow() != foreground_) {
                ::SetForegroundWindow(foreground_);
            }
        }
        dwm::SetTransitionsDisabled(window_, false);
    }
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

private:
    HWND window_;
    HWND foreground_;
    bool hidden_ = false;
};

}  // namespace

CaptureCommand::CaptureCommand(Form& window, CaptureControls controls, SettingsPlace settings)
    : window_(window), controls_(controls), settings_(settings) {}

void CaptureCommand::Press(Start start) {
    if (capturing_) {
        // A press queued before the window went away: take it as another
        // capture once this one is done, never in the middle of it.
        if (waiting_.size() < kMostWaiting) {
            waiting_.push_back(start);
        } else {
            waiting_.back() = start;
        }
        return;
    }
    capturing_ = true;
    waiting_.push_back(start);
    while (!waiting_.empty() && window_.IsOpen()) {
        const Start next = waiting_.front();
        waiting_.pop_front();
        CaptureOnce(next, kTopLeftArea);
    }
    waiting_.clear();
    capturing_ = false;
}

void CaptureCommand::CaptureOnce(Start start, const CaptureArea& area) {
    // The hotkey pressed while one of our own windows is in front is a
    // capture like the button's.
    const bool keepForeground = start == Start::Hotkey && !IsOurs(::GetForegroundWindow());
    CaptureProblem problem;
    {
        const UncoveredArea uncovered(window_.hwnd(), ScreenRect(area));
        const OffScreen away(window_.hwnd(), keepForeground);
        Application::Get().DoEvents();
        problem = GrabAndSave(area, uncovered);
    }
    const bool saved = problem.failed == CaptureStep::None;
    if (saved) lastSaved_ = problem.fileName;
    if (start == Start::Hotkey) cue_.HotkeyCaptureEnded(saved);
    if (!problem.Silent()) Tell(problem);
}

CaptureProblem CaptureCommand::GrabAndSave(const CaptureArea& area, const UncoveredArea& uncovered) {
    unique_hbitmap kept;
    const GrabResult grab = Grab(area, kept, &uncovered);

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
            if (!IsOurs(::GetClipboardOwner())) {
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
    controls_.thumbnail.SetPicture(picture);
    return Save(*picture, problem.clipboard);
}

CaptureProblem CaptureCommand::Save(const Picture& picture, ClipboardKept clipboard) {
    CaptureProblem problem;
    problem.clipboard = clipboard;
    const bool counterNaming = IsIncremental(controls_.saveType.Caption());
    std::int16_t counter = 0;
    if (counterNaming) {
        counter = ParseCounter(controls_.counter.Caption());
        problem.fileName = CounterFileName(controls_.prefix.Text(), controls_.counter.Caption());
    } else {
        // One reading of the clock for both, so a capture at midnight never
        // pairs one day's date with the next day's time.
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        problem.fileName =
            TimeStampFileName(controls_.prefix.Text(), LocalDate{now.wYear, now.wMonth, now.wDay},
                              LocalTime{now.wHour, now.wMinute, now.wSecond});
    }
    if (auto reason = FileNameProblem(problem.fileName)) {
        problem.failed = CaptureStep::NameRefused;
        problem.detail = std::move(*reason);
        return problem;
    }
    const std::wstring folder(FolderOf(problem.fileName));
    if (!folder.empty()) {
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            problem.failed = CaptureStep::FolderMissing;
            problem.systemError = ::GetLastError();
            problem.detail = folder;
            return problem;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            problem.failed = CaptureStep::FolderIsFile;
            problem.systemError = ERROR_DIRECTORY;
            problem.detail = folder;
            return problem;
        }
    }
    if (const unsigned long error = SaveBitmapAsBmp(picture.bitmap(), problem.fileName)) {
        problem.failed = CaptureStep::WriteFile;
        problem.systemError = error;
        return problem;
    }
    if (counterNaming) controls_.counter.SetCaption(CounterText(NextCounter(counter)));
    return problem;
}

void CaptureCommand::Tell(const CaptureProblem& problem) const {
    const std::wstring reason = problem.systemError ? SystemErrorText(problem.systemError) : L"";
    ShowError(window_.hwnd(), CaptureProblemText(problem, reason), 0);
}

void CaptureCommand::ToggleSaveType() {
    controls_.saveType.SetCaption(ToggledSaveType(controls_.saveType.Caption()));
}

}  // namespace glint
