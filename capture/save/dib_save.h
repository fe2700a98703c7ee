// Device-independent copies of captured bitmaps at their own pixel depth,
// for saving.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "bmp/bmp_writer.h"
#include "platform/handles.h"
#include "platform/picture.h"

namespace glint {

// A bottom-up DIB section holding `bitmap`'s pixels in the bitmap's own format
// (its depth, colour masks or colour table), so nothing is converted. Null if
// the bitmap cannot be read.
unique_hbitmap CopyToDibSection(HBITMAP bitmap);

// A bitmap's pixels in its own format: its description and its rows,
// bottom-up, as the .bmp writer takes them. The rows are a DIB section's
// memory, which `owner` keeps.
struct DibPixels {
    DibDescription description;
    std::span<const std::uint8_t> rows;
    std::shared_ptr<const void> owner;
};

// The pixels of `picture`, for another thread to save while the picture is
// drawn: nothing draws into a picture once it is made, so they are shared,
// not copied. A bitmap other than a bottom-up DIB section is read in its own
// format into one first. Nothing if it cannot be read.
std::optional<DibPixels> SharedDibPixels(const std::shared_ptr<const Picture>& picture);

}  // namespace glint
