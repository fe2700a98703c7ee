// The program's own PNG decoder: a file png_format has checked, decoded a
// row at a time. It reads only the chunks the check named as the picture's
// (the header, the palette and its transparency, the image data), checks
// each one's CRC again as it reads it, inflates the image data as it comes
// and undoes each row's filter against the row before, so the memory it
// takes is two rows of the file's bytes and one row of pixels (or a part of
// one, for a sink that takes rows in parts), however tall the picture.
// Interlaced pictures come in seven passes that each cover the whole
// picture, so those are gathered whole, up to kMaxInterlacedPixels.
// Portable: no Win32 here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"
#include "png/png_format.h"

namespace glint {

// An interlaced picture is held whole while its passes come, four bytes a
// pixel: 16 MB at most.
inline constexpr std::size_t kMaxInterlacedPixels = 4u * 1024 * 1024;

// Takes the decoded rows in order, top row first.
class PngRowSink {
public:
    virtual ~PngRowSink() = default;
    // Row y, `width` pixels of 0xAARRGGBB: each sample's top eight bits,
    // samples of fewer bits scaled to the whole range, a palette index
    // beyond the palette opaque black, and the transparency chunk's alpha or
    // its one transparent colour applied. Returns false to stop.
    virtual bool Row(std::int32_t y, const std::uint32_t* row) = 0;
    // A sink that takes rows in parts (RowPart) is handed a row of a picture
    // wider than kPngRowPartPixels that way, not interlaced.
    virtual bool TakesRowParts() const { return false; }
    // Pixels x .. x + count - 1 of row y, a row's parts in order from its
    // left. Returns false to stop.
    virtual bool RowPart(std::int32_t, std::int32_t, std::int32_t, const std::uint32_t*) {
        return false;
    }
};

inline constexpr std::uint32_t kPngRowPartPixels = 65536;

// Decodes the picture of `file`, which ReadPngLayout described as `layout`.
// None once every row went to `sink`; otherwise why not: BadCrc or a
// Truncated kind when the file changed since the check, BadCompressedData,
// MissingPixels, BadFilter, InterlacedTooLarge, ReadFailed, or Stopped soon
// after `stop` becomes true (checked before every 64 KB read and every row)
// or the sink returns false. Throws only std::bad_alloc.
PngProblem DecodePngRows(ByteSource& file, const PngLayout& layout, PngRowSink& sink,
                         const std::atomic<bool>* stop = nullptr);

}  // namespace glint
