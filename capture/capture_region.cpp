// The screen region grab: the display rectangle into a new bitmap, and the
// bitmap onto the clipboard.
#include "app/frmMain.h"
#include "platform/clipboard.h"
#include "platform/handles.h"

namespace glint {

frmMain::GrabResult frmMain::CaptureRegion(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                           std::int16_t y2, unique_hbitmap& kept) {
    const auto width = static_cast<std::int16_t>(x2 - x1);
    const auto height = static_cast<std::int16_t>(y2 - y1);
    // Declared first so it outlives the memory context it is selected into:
    // a bitmap still selected cannot be deleted.
    unique_hbitmap bitmap;
    unique_hdc display(::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    if (!display) return GrabResult::ScreenUnreadable;
    unique_hdc memory(::CreateCompatibleDC(display.get()));
    if (!memory) return GrabResult::ScreenUnreadable;
    // Compatible with the display, not with the memory context, which would
    // give a one-bit bitmap.
    bitmap.reset(::CreateCompatibleBitmap(display.get(), width, height));
    if (!bitmap) return GrabResult::ScreenUnreadable;
    const HGDIOBJ displaced = ::SelectObject(memory.get(), bitmap.get());
    if (!displaced || displaced == HGDI_ERROR) return GrabResult::ScreenUnreadable;
    if (!::BitBlt(memory.get(), 0, 0, width, height, display.get(), x1, y1, SRCCOPY)) {
        return GrabResult::ScreenUnreadable;
    }

    HWND active = ::GetActiveWindow();
    // With no window of ours active, the main window owns the clipboard: an
    // EmptyClipboard without an owner leaves a clipboard that takes no data.
    clipboard_guard clipboard(active ? active : hwnd(), kClipboardWaitMs);
    GrabResult result = GrabResult::OnClipboard;
    if (!clipboard) {
        result = GrabResult::ClipboardBusy;
    } else if (!::EmptyClipboard() || !::SetClipboardData(CF_BITMAP, bitmap.get())) {
        result = GrabResult::ClipboardRefused;
    }
    if (result != GrabResult::OnClipboard) {
        clipboard.Close();
        memory.reset();  // frees the bitmap from the context before it is kept
        kept = std::move(bitmap);
        return result;
    }
    // The clipboard owns the bitmap from here on.
    static_cast<void>(bitmap.release());
    clipboard.Close();
    memory.reset();
    display.reset();
    return GrabResult::OnClipboard;
}

}  // namespace glint
