// Decoding any .bmp file into 32-bit pixels for the picture viewer. The files
// come from whatever lies in the directory, written by any program or damaged
// anyhow, so every size, offset, count and run is checked against the file
// before it is used: no file makes the decoder read outside it, allocate more
// than the pixel cap allows, or take longer than one pass over its bytes and
// its pixels. The headers and colour table are read and checked first; the
// pixels only then, and no further than the picture takes, a part at a time,
// handed on row by row so that no whole picture need be held.
// Portable: no Win32 here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "bmp/bmp_layout.h"
#include "platform/byte_source.h"

namespace glint {

// Beyond any screen and any capture; 256 MB of decoded pixels at most.
inline constexpr std::size_t kMaxBmpPixels = 64u * 1024 * 1024;

// What the headers and the colour table say, checked: enough to decode the
// pixels.
struct BmpHeader {
    BmpLayout layout;
    // A colour for every index a byte can hold, 0xAARRGGBB; the entries past
    // the file's table are opaque black.
    std::array<std::uint32_t, 256> palette{};
};

// Takes the decoded rows.
class BmpRowSink {
public:
    virtual ~BmpRowSink() = default;
    // Rows top .. top + count - 1 of the picture (the top row is 0), every
    // one of them equal to `row`, width pixels of 0xAARRGGBB. They come in
    // the file's order, mostly from the bottom up, each row once. Returns
    // false to stop the decoding.
    virtual bool Rows(std::int32_t top, std::int32_t count, const std::uint32_t* row) = 0;
    // A receiver that takes rows in parts (RowPart) is handed an uncompressed
    // row wider than kBmpRowPartPixels that way, so such a row never needs
    // to be held whole.
    virtual bool TakesRowParts() const { return false; }
    // Pixels x .. x + count - 1 of row y, a row's parts in order from its
    // left, one row after another. Returns false to stop the decoding.
    virtual bool RowPart(std::int32_t, std::int32_t, std::int32_t, const std::uint32_t*) {
        return false;
    }
};

inline constexpr std::int32_t kBmpRowPartPixels = 65536;

// Reads the file's first kBmpHeadBytes at most and checks them: None, or the
// first problem found. No pixel is read.
BmpProblem ReadBmpHeader(ByteSource& file, std::size_t maxPixels, BmpHeader& header);

// Decodes the pixels that `header` (from ReadBmpHeader on the same file)
// describes, reading no byte beyond them, and hands every row of the
// picture to `sink`. Alpha is 0xFF unless the file has an alpha mask; when
// every alpha the file stores is zero (a writer that left alpha unset),
// `alphaUnset` is set and the picture is meant to be seen opaque. Pixels an
// RLE stream skips are 0x00000000, fully transparent. None, or the problem
// that stopped it; rows already handed on are then to be dropped.
BmpProblem DecodeBmpRows(ByteSource& file, const BmpHeader& header, BmpRowSink& sink,
                         bool& alphaUnset);

struct DecodedBmp {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // width * height pixels, top row first, as DecodeBmpRows gives them,
    // made opaque when the alpha was left unset.
    std::vector<std::uint32_t> pixels;
};

// Exactly one of the two is set: a picture and None, or no picture and why.
struct BmpDecodeResult {
    std::optional<DecodedBmp> picture;
    BmpProblem problem = BmpProblem::None;
};

// Reads core (OS/2 1.x, 12-byte), OS/2 2.x (16 to 64 bytes) and Windows
// (40, 52, 56, 108, 124-byte) headers; 1, 2, 4, 8, 16, 24 and 32 bits per pixel;
// BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS and BI_ALPHABITFIELDS; rows bottom-up
// or top-down (RLE included). Tolerated as other readers do: a wrong file size,
// image size or resolution field; gaps before the pixels; colour counts above
// what the depth uses (the extra entries are skipped); a colour table cut short
// by the pixel offset; the last row's padding missing. A colour index past the
// colour table is black. RLE runs past the end of their row are cut at the
// row's end. Refused: pixels that do not all fit in the file, an RLE stream
// that ends before its end-of-bitmap code with rows still to come, or that
// runs or moves past the picture; more than maxPixels pixels, checked before
// anything is allocated. The whole picture at once, for files in memory.
BmpDecodeResult DecodeBmp(std::span<const std::uint8_t> file,
                          std::size_t maxPixels = kMaxBmpPixels);

// A short lower-case reason to show after the file's name and a colon, such
// as "the file ends before its pixels". Empty for None. The TooLarge text
// names kMaxBmpPixels.
std::wstring_view BmpProblemText(BmpProblem problem);

}  // namespace glint
