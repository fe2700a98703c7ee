// A .png file's picture scaled into the preview box: its structure checked
// first (png/png_format), its size against the pixel cap before the
// system's codec decodes a pixel, then its rows from the codec straight into
// the scaler, a band at a time.
// Win32: the codec is the system's.
#pragma once

#include <windows.h>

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
    HRESULT error = S_OK;  // the codec's, with BadCompressedData or NoDecoder
};

// The file's picture scaled to width x height (RowScaler's averages), at
// the same cap as a .bmp file's. Stops with Stopped soon after `stop`
// becomes true. Throws only std::bad_alloc.
PngPreview LoadPngPreview(ByteSource& file, std::int32_t width, std::int32_t height,
                          std::size_t maxPixels = kMaxBmpPixels,
                          const std::atomic<bool>* stop = nullptr);

}  // namespace glint
