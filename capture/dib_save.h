// Device-independent copies of captured bitmaps at their own pixel depth,
// for saving.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bmp/bmp_writer.h"
#include "platform/handles.h"

namespace glint {

// A bottom-up DIB section holding `bitmap`'s pixels in the bitmap's own format
// (its depth, colour masks or colour table), so nothing is converted. Null if
// the bitmap cannot be read.
unique_hbitmap CopyToDibSection(HBITMAP bitmap);

// A bitmap's pixels in its own format: its description and a copy of its
// rows, bottom-up, as the .bmp writer takes them.
struct DibPixels {
    DibDescription description;
    std::vector<std::uint8_t> rows;
};

// The bitmap's description and a copy of its rows, so that another thread
// may save them while the bitmap is drawn. A DIB section is copied from its
// own memory; any other bitmap is read in its own format first. Nothing if
// it cannot be read.
std::optional<DibPixels> CopyDibPixels(HBITMAP bitmap);

}  // namespace glint
