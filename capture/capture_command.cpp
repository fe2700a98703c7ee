// The Capture command: the screen grab, the read-back into the thumbnail, the
// naming and the saving of each capture.
#include <dwmapi.h>

#include "app/frmMain.h"
#include "capture/capture_naming.h"
#include "capture/dib_save.h"
#include "platform/clipboard.h"
#include "platform/handles.h"
#include "platform/message_box.h"

namespace glint {

namespace {

// Long enough for another program to finish a paste, short enough that a
// stuck clipboard costs the user only a moment.
constexpr DWORD kClipboardWaitMs = 1000;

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

// With desktop composition, minimising animates; with the animation off the
// window is gone from the screen as soon as ShowWindow returns.
void SetTransitionsDisabled(HWND hwnd, bool disabled) {
    const BOOL value = disabled ? TRUE : FALSE;
    ::DwmSetWindowAttribute(hwnd, DWMWA_TRANSITIONS_FORCEDISABLED, &value, sizeof value);
}

}  // namespace

bool frmMain::CaptureRegion(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                            unique_hbitmap& kept) {
    const auto width = static_cast<std::int16_t>(x2 - x1);
    const auto height = static_cast<std::int16_t>(y2 - y1);
    // Declared first so it outlives the memory context it is selected into:
    // a bitmap still selected cannot be deleted.
    unique_hbitmap bitmap;
    unique_hdc display(::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    if (!display) return false;
    unique_hdc memory(::CreateCompatibleDC(display.get()));
    if (!memory) return false;
    // Compatible with the display, not with the memory context, which would
    // give a one-bit bitmap.
    bitmap.reset(::CreateCompatibleBitmap(display.get(), width, height));
    if (!bitmap) return false;
    const HGDIOBJ displaced = ::SelectObject(memory.get(), bitmap.get());
    if (!displaced || displaced == HGDI_ERROR) return false;
    if (!::BitBlt(memory.get(), 0, 0, width, height, display.get(), x1, y1, SRCCOPY)) {
        return false;
    }

    HWND active = ::GetActiveWindow();
    // With no window of ours active, the main window owns the clipboard: an
    // EmptyClipboard without an owner leaves a clipboard that takes no data.
    clipboard_guard clipboard(active ? active : hwnd(), kClipboardWaitMs);
    if (!clipboard || !::EmptyClipboard() || !::SetClipboardData(CF_BITMAP, bitmap.get())) {
        clipboard.Close();
        memory.reset();  // frees the bitmap from the context before it is kept
        kept = std::move(bitmap);
        return false;
    }
    // The clipboard owns the bitmap from here on.
    static_cast<void>(bitmap.release());
    clipboard.Close();
    memory.reset();
    display.reset();
    return true;
}

void frmMain::Command2_Click() {
    if (capturing_) {
        // A press queued before the window went away: take it as another
        // capture once this one is done, never in the middle of it.
        captureQueued_ = true;
        return;
    }
    capturing_ = true;
    do {
        captureQueued_ = false;
        CaptureOnce();
    } while (captureQueued_ && IsOpen());
    capturing_ = false;
}

void frmMain::CaptureOnce() {
    SetTransitionsDisabled(hwnd(), true);
    Minimise();
    DoEvents();

    unique_hbitmap kept;
    const bool onClipboard = CaptureRegion(0, 0, 640, 480, kept);

    std::shared_ptr<Picture> picture;
    std::wstring problem;
    if (onClipboard) {
        clipboard_guard clipboard(hwnd(), kClipboardWaitMs);
        // Read back only what this program put there: if another program has
        // replaced it meanwhile, its picture must not be saved as the capture.
        if (clipboard && ::GetClipboardOwner() == hwnd()) {
            picture = Picture::FromBitmap(
                CopyToDibSection(static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))));
        }
        if (!picture) {
            problem = L"The capture was put on the clipboard, but another program replaced it "
                      L"before it could be saved. Nothing was saved; press Capture again.";
        }
    } else if (kept) {
        picture = Picture::FromBitmap(std::move(kept));
        problem = L"The clipboard is in use by another program, so it was not updated. The "
                  L"capture was still saved.";
    } else {
        problem = L"The screen could not be read. Nothing was saved.";
    }

    if (picture) {
        Image1.SetPicture(picture);
        std::wstring name;
        const bool counterNaming = IsIncremental(lblSaveType.Caption());
        std::int16_t counter = 0;
        if (counterNaming) {
            counter = ParseCounter(Label2.Caption());
            name = CounterFileName(txtPix.Text(), Label2.Caption());
        } else {
            SYSTEMTIME date{};
            ::GetLocalTime(&date);
            SYSTEMTIME time{};
            ::GetLocalTime(&time);
            name = TimeStampFileName(txtPix.Text(), LocalDate{date.wYear, date.wMonth, date.wDay},
                                     LocalTime{time.wHour, time.wMinute, time.wSecond});
        }
        unsigned long error = 0;
        std::wstring saveProblem;
        if (auto reason = FileNameProblem(name)) {
            saveProblem = *reason;
        } else {
            error = SaveBitmapAsBmp(picture->bitmap(), name);
        }
        if (saveProblem.empty() && error == 0) {
            if (counterNaming) Label2.SetCaption(CounterText(NextCounter(counter)));
        } else {
            std::wstring what = L"The capture could not be saved as \"" + name + L"\".";
            if (!saveProblem.empty()) what += L"\n\n" + saveProblem;
            problem = problem.empty() || onClipboard ? what : what + L"\n\n" + problem;
            Restore();
            SetTransitionsDisabled(hwnd(), false);
            ShowError(hwnd(), problem, error);
            return;
        }
    }
    Restore();
    SetTransitionsDisabled(hwnd(), false);
    if (!problem.empty()) ShowError(hwnd(), problem, 0);
}

void frmMain::lblSaveType_DblClick() { lblSaveType.SetCaption(ToggledSaveType(lblSaveType.Caption())); }

}  // namespace glint
