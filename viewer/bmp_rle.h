// The run-length encodings of 8- and 4-bit bitmaps (BI_RLE8, BI_RLE4), for
// the viewer's decoder. Portable: no Win32 here.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "viewer/bmp_layout.h"
#include "viewer/bmp_reader.h"

namespace glint {

// A colour for every index a byte can hold, 0xAARRGGBB.
using BmpPalette = std::array<std::uint32_t, 256>;

// Plays the RLE stream onto `pixels` (width * height, top row first, as the
// caller cleared them). Runs are cut at the end of their row; pixels the
// stream skips keep their value. Refuses a run on a row past the picture or a
// delta that moves past it (RleOutOfBounds), and a stream that stops inside a
// command, or before its end-of-bitmap code while rows remain (Truncated).
BmpProblem DecodeBmpRle(std::span<const std::uint8_t> stream, const BmpLayout& layout,
                        const BmpPalette& palette, std::span<std::uint32_t> pixels);

}  // namespace glint
