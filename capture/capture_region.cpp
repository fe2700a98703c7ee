// The screen region grab: the display rectangle into a new bitmap, and the
// bitmap onto the clipboard.
#include "capture/capture_command.h"
#include "capture/repaint_wait.h"
#include "platform/clipboard.h"
#include "platform/dpi_scope.h"
#include "platform/handles.h"

namespace glint {

GrabResult CaptureCommand::Grab(const CaptureArea& area, unique_hbitmap& kept,
                                const UncoveredArea* uncovered) {
    // Physical pixels on every monitor, whatever its scale.
    const PerMonitorDpiScope physicalPixels;
    // Wider than 16 bits: a game window's area may span more than 32767 pixels.
    const int width = area.Width();
    const int height = area.Height();
    if (width <= 0 || height <= 0) return GrabResult::ScreenUnreadable;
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
    bool taken = false;
    bool copied = false;
    auto copy = [&] {
        taken = true;
        copied = ::BitBlt(memory.get(), 0, 0, width, height, display.get(), area.left, area.top,
                          SRCCOPY) != FALSE;
        return copied;
    };
    if (uncovered) {
        // The grab itself tells whether the programs underneath have
        // repainted what the main window left; only then is it taken again.
        // A palette display's grab does not compare with the screen's words:
        // there the screen is read first and the grab taken once it is clear.
        const bool palette = (::GetDeviceCaps(display.get(), RASTERCAPS) & RC_PALETTE) != 0;
        uncovered->WaitForRepaint(kRepaintWaitBoundMs, [&] {
            if (palette) {
                taken = false;
                return uncovered->StillShownOnScreen() || !copy();
            }
            return copy() && uncovered->StillShownIn(memory.get());
        });
    }
    // Without a wait, or at its bound, the screen as it is.
    if (!taken) copy();
    if (!copied) return GrabResult::ScreenUnreadable;

    HWND active = ::GetActiveWindow();
    // With no window of ours active, the main window owns the clipboard: an
    // EmptyClipboard without an owner leaves a clipboard that takes no data.
    clipboard_guard clipboard(active ? active : window_.hwnd(), kClipboardWaitMs);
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
