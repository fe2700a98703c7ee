// The grab of a capture: the display's pixels of an area taken into a new
// bitmap, the bitmap put on the clipboard (a PNG promised beside it), and
// the capture read back from
// there; when the clipboard does not take it, the bitmap itself is kept, so
// the capture is not lost.
#pragma once

#include <windows.h>

#include <memory>

#include "capture/capture_area.h"
#include "capture/capture_problem.h"
#include "platform/handles.h"

namespace glint {

class Picture;
class UncoveredArea;

// What a grab came to.
struct GrabResult {
    CaptureStep failed = CaptureStep::None;            // None: `picture` holds the capture
    ClipboardKept clipboard = ClipboardKept::Capture;  // where it went besides
    std::shared_ptr<Picture> picture;
};

// The whole grab of `area`. The clipboard is owned by `owner` (the main
// window), which reads it back and makes the PNG promised beside the bitmap
// (png_clipboard.h) when a program asks for it. With `uncovered`, a grab that still shows the main
// window's old pixels is taken again once the programs underneath have
// repainted (within the wait's bound).
GrabResult CaptureRegion(const CaptureArea& area, HWND owner, const UncoveredArea* uncovered);

// The display's pixels of `area` in a new bitmap compatible with the
// display, taken as CaptureRegion takes them; null when the screen cannot be read.
unique_hbitmap TakeScreen(const CaptureArea& area, const UncoveredArea* uncovered);

// Puts `bitmap` on the clipboard with the PNG promised beside it, owned as
// CaptureRegion says. When it is there
// (ClipboardKept::Capture) the clipboard owns the bitmap and `bitmap` is
// empty; otherwise `bitmap` still holds it.
ClipboardKept PutOnClipboard(unique_hbitmap& bitmap, HWND owner);

}  // namespace glint
