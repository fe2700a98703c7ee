// The Capture command: the window off the screen and back, the read-back into
// the thumbnail, the naming and the saving of each capture.
#include <dwmapi.h>

#include "app/frmMain.h"
#include "capture/capture_naming.h"
#include "capture/dib_save.h"
#include "capture/repaint_wait.h"
#include "platform/clipboard.h"
#include "platform/handles.h"
#include "platform/message_box.h"

namespace glint {

namespace {

// The display's top-left corner, where the game's window is kept.
constexpr std::int16_t kCaptureWidth = 640;
constexpr std::int16_t kCaptureHeight = 480;
constexpr RECT kCaptureRect{0, 0, kCaptureWidth, kCaptureHeight};

// Lets the program's pending window messages run, once.
void DoEvents() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Leave it for the main loop, which ends on it.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool IsOurs(HWND hwnd) {
    DWORD pid = 0;
    return hwnd && ::GetWindowThreadProcessId(hwnd, &pid) && pid == ::GetCurrentProcessId();
}

// Takes the main window off the screen and brings it back when it goes, on
// every path out of a capture. Brought back by the button, it is active again;
// by the hotkey, the window that was in front stays there with the keyboard.
class OffScreen {
public:
    OffScreen(HWND window, bool keepForeground)
        : window_(window), foreground_(keepForeground ? ::GetForegroundWindow() : nullptr) {
        // With desktop composition, minimising animates; with the animation off
        // the window is gone from the screen as soon as ShowWindow returns.
        SetTransitionsDisabled(true);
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
        SetTransitionsDisabled(false);
    }
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

private:
    void SetTransitionsDisabled(bool disabled) const {
        const BOOL value = disabled ? TRUE : FALSE;
        ::DwmSetWindowAttribute(window_, DWMWA_TRANSITIONS_FORCEDISABLED, &value, sizeof value);
    }

    HWND window_;
    HWND foreground_;
    bool hidden_ = false;
};

std::wstring Joined(std::initializer_list<std::wstring> parts) {
    std::wstring text;
    for (const std::wstring& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += L"\n\n";
        text += part;
    }
    return text;
}

}  // namespace

void frmMain::Command2_Click() { RunCaptures(CaptureStart::Button); }

void frmMain::RunCaptures(CaptureStart start) {
    if (capturing_) {
        // A press queued before the window went away: take it as another
        // capture once this one is done, never in the middle of it.
        captureQueued_ = true;
        queuedStart_ = start;
        return;
    }
    capturing_ = true;
    CaptureStart next = start;
    do {
        captureQueued_ = false;
        CaptureOnce(next);
        next = queuedStart_;
    } while (captureQueued_ && IsOpen());
    capturing_ = false;
}

void frmMain::CaptureOnce(CaptureStart start) {
    // The hotkey pressed while one of our own windows is in front is a
    // capture like the button's.
    const bool keepForeground = start == CaptureStart::Hotkey && !IsOurs(::GetForegroundWindow());
    std::wstring problem;
    {
        const UncoveredArea uncovered(hwnd(), kCaptureRect);
        const OffScreen away(hwnd(), keepForeground);
        DoEvents();
        uncovered.WaitForRepaint(kRepaintWaitBoundMs);
        problem = GrabAndSave();
    }
    if (!problem.empty()) ShowError(hwnd(), problem, 0);
}

std::wstring frmMain::GrabAndSave() {
    unique_hbitmap kept;
    const GrabResult grab = CaptureRegion(0, 0, kCaptureWidth, kCaptureHeight, kept);

    std::shared_ptr<Picture> picture;
    std::wstring clipboardNote;
    switch (grab) {
        case GrabResult::OnClipboard: {
            clipboard_guard clipboard(hwnd(), kClipboardWaitMs);
            // Read back only what this program put there (any of its windows
            // may own the clipboard): if another program has replaced it
            // meanwhile, its picture must not be saved as the capture.
            if (!clipboard) {
                return L"The capture was put on the clipboard, but the clipboard could not be "
                       L"opened again to read it back. Nothing was saved; press Capture again.";
            }
            if (!IsOurs(::GetClipboardOwner())) {
                return L"The capture was put on the clipboard, but another program replaced it "
                       L"before it could be saved. Nothing was saved; press Capture again.";
            }
            picture = Picture::FromBitmap(
                CopyToDibSection(static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))));
            if (!picture) {
                return L"The capture is on the clipboard, but it could not be read back from "
                       L"there. Nothing was saved; press Capture again.";
            }
            clipboardNote = L"The capture is on the clipboard.";
            break;
        }
        case GrabResult::ClipboardBusy:
            picture = Picture::FromBitmap(std::move(kept));
            clipboardNote = L"The clipboard was in use by another program, so the capture is not "
                            L"on the clipboard.";
            break;
        case GrabResult::ClipboardRefused:
            picture = Picture::FromBitmap(std::move(kept));
            clipboardNote = L"The clipboard did not take the capture, so it is not on the "
                            L"clipboard.";
            break;
        case GrabResult::ScreenUnreadable:
            return L"The screen could not be read. Nothing was saved.";
    }
    if (!picture) return L"The capture could not be kept in memory. Nothing was saved.";

    Image1.SetPicture(picture);
    unsigned long error = 0;
    const std::wstring saveProblem = SaveCapture(*picture, error);
    if (saveProblem.empty()) {
        // Saved: only a clipboard that did not take the capture is news.
        return grab == GrabResult::OnClipboard ? L"" : clipboardNote + L" It was saved.";
    }
    return Joined({saveProblem, error ? SystemErrorText(error) : L"", clipboardNote});
}

std::wstring frmMain::SaveCapture(const Picture& picture, unsigned long& error) {
    const bool counterNaming = IsIncremental(lblSaveType.Caption());
    std::wstring name;
    std::int16_t counter = 0;
    if (counterNaming) {
        counter = ParseCounter(Label2.Caption());
        name = CounterFileName(txtPix.Text(), Label2.Caption());
    } else {
        // One reading of the clock for both, so a capture at midnight never
        // pairs one day's date with the next day's time.
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        name = TimeStampFileName(txtPix.Text(), LocalDate{now.wYear, now.wMonth, now.wDay},
                                 LocalTime{now.wHour, now.wMinute, now.wSecond});
    }
    const std::wstring what = L"The capture could not be saved as \"" + name + L"\".";
    if (auto reason = FileNameProblem(name)) return Joined({what, *reason});
    const std::wstring folder(FolderOf(name));
    if (!folder.empty()) {
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            error = ::GetLastError();
            return Joined({what, L"The folder \"" + folder + L"\" could not be opened."});
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = ERROR_DIRECTORY;
            return Joined({what, L"\"" + folder + L"\" is a file, not a folder."});
        }
    }
    error = SaveBitmapAsBmp(picture.bitmap(), name);
    if (error) return what;
    if (counterNaming) Label2.SetCaption(CounterText(NextCounter(counter)));
    return L"";
}

void frmMain::lblSaveType_DblClick() { lblSaveType.SetCaption(ToggledSaveType(lblSaveType.Caption())); }

}  // namespace glint
