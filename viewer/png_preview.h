// A .png file's picture scaled into the preview box: its structure checked
// first (png/png_format), its size against the pixel cap before a pixel is
// decoded, then its rows from the program's own decoder (png/png_decoder)
// straight into the scaler. The memory this takes is that of the box and a
// few rows of the picture, however tall it is.
// Portable: no Win32 here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmp/bmp_reader.h"
#include "platform/byte_source.h"
#include "png/png_format.h"

namespace glint {

struct PngPreview {
    // width * height pixels, 0xAARRGGBB, top row first; empty unless the
    // problem is None.
    std::vector<std::uint32_t> pixels;
    PngProblem problem = PngProblem::None;
};

// The file's picture scaled to width x height (RowScaler's averages), at
// the same cap as a .bmp file's. Stops with Stopped soon after `stop`
// becomes true. Throws only std::bad_alloc.
PngPreview LoadPngPreview(ByteSource& file, std::int32_t width, std::int32_t height,
                          std::size_t maxPixels = kMaxBmpPixels,
                          const std::atomic<bool>* stop = nullptr);

}  // namespace glint
