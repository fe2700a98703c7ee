// A .bmp file's picture scaled into the preview box, read a part at a time:
// the headers and colour table first, the pixels only when those hold up
// and no further than the picture takes, each row scaled as it comes, and an
// uncompressed row wider than kBmpRowPartPixels a part at a time. The
// memory this takes is that of the box and one row of an RLE picture, or
// at most kBmpRowPartPixels of any other, however large the picture is.
// Portable: no Win32 here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmp/bmp_reader.h"
#include "platform/byte_source.h"

namespace glint {

struct BmpPreview {
    // width * height pixels, 0xAARRGGBB, top row first; empty unless the
    // problem is None.
    std::vector<std::uint32_t> pixels;
    BmpProblem problem = BmpProblem::None;
};

// The file's picture scaled to width x height (RowScaler's averages). Stops
// with Stopped soon after `stop` becomes true. Throws only std::bad_alloc,
// when there is not memory for one row of the picture or the box.
BmpPreview LoadBmpPreview(ByteSource& file, std::int32_t width, std::int32_t height,
                          std::size_t maxPixels = kMaxBmpPixels,
                          const std::atomic<bool>* stop = nullptr);

}  // namespace glint
