// The screen region grab: the display rectangle into a new bitmap, the
// bitmap onto the clipboard with the PNG promised beside it, and the capture
// read back from there.
#include "capture/screen_grab.h"

#include <utility>

#include "capture/game_window.h"
#include "capture/png_clipboard.h"
#include "capture/repaint_wait.h"
#include "capture/save/dib_save.h"
#include "platform/clipboard.h"
#include "platform/dpi_scope.h"
#include "platform/picture.h"

namespace glint {

namespace {

// Long enough for another program to finish a paste, short enough that a
// stuck clipboard costs the user only a moment.
constexpr DWORD kClipboardWaitMs = 1000;

// The capture as this program put it on the clipboard.
GrabResult ReadBack(HWND owner) {
    GrabResult read;
    clipboard_guard clipboard(owner, kClipboardWaitMs);
    // Read back only what this program put there (any of its windows may own
    // the clipboard): if another program has replaced it meanwhile, its
    // picture must not be saved as the capture.
    if (!clipboard) {
        read.failed = CaptureStep::ReopenClipboard;
        return read;
    }
    if (!IsThisProgramsWindow(::GetClipboardOwner())) {
        read.failed = CaptureStep::ClipboardTaken;
        return read;
    }
    read.picture =
        Picture::FromBitmap(CopyToDibSection(static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))));
    if (!read.picture) read.failed = CaptureStep::ReadBack;
    return read;
}

}  // namespace

unique_hbitmap TakeScreen(const CaptureArea& area, const UncoveredArea* uncovered) {
    // Physical pixels on every monitor, whatever its scale.
    const PerMonitorDpiScope physicalPixels;
    // Wider than 16 bits: a game window's area may span more than 32767 pixels.
    const int width = area.Width();
    const int height = area.Height();
    if (width <= 0 || height <= 0) return {};
    // Declared first so it outlives the memory context it is selected into:
    // a bitmap still selected cannot be deleted.
    unique_hbitmap bitmap;
    unique_hdc display(::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    if (!display) return {};
    unique_hdc memory(::CreateCompatibleDC(display.get()));
    if (!memory) return {};
    // Compatible with the display, not with the memory context, which would
    // give a one-bit bitmap.
    bitmap.reset(::CreateCompatibleBitmap(display.get(), width, height));
    if (!bitmap) return {};
    const HGDIOBJ displaced = ::SelectObject(memory.get(), bitmap.get());
    if (!displaced || displaced == HGDI_ERROR) return {};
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
    if (!copied) return {};
    memory.reset();  // frees the bitmap from the context before it goes
    return bitmap;
}

ClipboardKept PutOnClipboard(unique_hbitmap& bitmap, HWND owner) {
    // The main window owns the clipboard, whichever window is active: the
    // PNG is made when a program asks its owner for it, and an
    // EmptyClipboard without an owner leaves a clipboard that takes no data.
    clipboard_guard clipboard(owner, kClipboardWaitMs);
    if (!clipboard) return ClipboardKept::Busy;
    if (!::EmptyClipboard() || !::SetClipboardData(CF_BITMAP, bitmap.get())) {
        return ClipboardKept::Refused;
    }
    PngOnClipboard::Offer();
    // The clipboard owns the bitmap from here on.
    static_cast<void>(bitmap.release());
    return ClipboardKept::Capture;
}

GrabResult CaptureRegion(const CaptureArea& area, HWND owner, const UncoveredArea* uncovered) {
    GrabResult grab;
    unique_hbitmap bitmap = TakeScreen(area, uncovered);
    if (!bitmap) {
        grab.failed = CaptureStep::ReadScreen;
        return grab;
    }
    grab.clipboard = PutOnClipboard(bitmap, owner);
    if (grab.clipboard == ClipboardKept::Capture) return ReadBack(owner);
    grab.picture = Picture::FromBitmap(std::move(bitmap));
    if (!grab.picture) grab.failed = CaptureStep::KeepPicture;
    return grab;
}

}  // namespace glint
