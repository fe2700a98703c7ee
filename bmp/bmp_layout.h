// Where a .bmp file keeps its picture, read from its headers and checked
// against the file's length: the one place that trusts nothing a header says.
// The picture viewer's decoder starts here.
// Portable: no Win32 here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace glint {

inline std::uint32_t ReadLe16(std::span<const std::uint8_t> in, std::size_t at) {
    return std::uint32_t{in[at]} | (std::uint32_t{in[at + 1]} << 8);
}

inline std::uint32_t ReadLe32(std::span<const std::uint8_t> in, std::size_t at) {
    return ReadLe16(in, at) | (ReadLe16(in, at + 2) << 16);
}

// Why a file was not decoded. Each has a text for the user (BmpProblemText).
enum class BmpProblem {
    None,
    Empty,                   // zero bytes
    NotBmp,                  // no "BM" signature
    TruncatedHeader,         // ends inside the file header, info header or bit masks
    TruncatedColourTable,    // ends inside the colour table
    Truncated,               // ends before its pixels (or before its RLE stream's end)
    BadHeaderSize,           // an info header size no bitmap format uses
    BadDimensions,           // width not positive, height zero
    BadPlanes,               // planes other than 1
    BadBitCount,             // bits per pixel other than 1, 2, 4, 8, 16, 24, 32
    BadCompression,          // an unknown compression code
    CompressionMismatch,     // RLE8 not at 8 bpp, RLE4 not at 4, bit fields not at 16 or 32
    BadMasks,                // bit masks that overlap, have gaps, pass the pixel or are all zero
    BadColourCount,          // more colours than the depth has, and more than fit before the pixels
    BadPixelOffset,          // pixels said to start inside the headers
    RleOutOfBounds,          // an RLE run or delta that goes past the picture
    TooLarge,                // more pixels than the cap
    UnsupportedJpeg,         // BI_JPEG: a JPEG inside the bitmap
    UnsupportedPng,          // BI_PNG: a PNG inside the bitmap
    UnsupportedCompression,  // CMYK, OS/2 Huffman 1D or RLE24
    NoColourTable,           // 8 bpp or fewer, the pixels straight after the headers
    ReadFailed,              // the system could not read the file
    Stopped,                 // the reader's receiver asked it to stop
};

inline constexpr std::size_t kBmpFileHeaderSize = 14;
// Everything before the pixels that is ever read lies in this many bytes:
// the file header, the longest info header (124) with room for four masks,
// and 256 colours of four bytes.
inline constexpr std::size_t kBmpHeadBytes = 1280;
static_assert(kBmpHeadBytes >= kBmpFileHeaderSize + 124 + 16 + 256 * 4);

// The compression codes of the Windows headers. OS/2 2.x headers give 3 and 4
// other meanings (Huffman 1D, RLE24), which the layout turns away.
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitfields = 3;
inline constexpr std::uint32_t kBiJpeg = 4;
inline constexpr std::uint32_t kBiPng = 5;
inline constexpr std::uint32_t kBiAlphaBitfields = 6;

// How the pixel bytes turn into colours.
enum class BmpEncoding {
    Indexed,  // 1, 2, 4 or 8 bpp through the colour table
    Bgr24,    // three bytes blue, green, red
    Masked,   // 16 or 32 bpp through `masks` (the BI_RGB defaults filled in)
    Rle8,
    Rle4,
};

struct BmpLayout {
    std::size_t infoHeaderSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // always positive; see topDown
    bool topDown = false;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = kBiRgb;  // as stored
    BmpEncoding encoding = BmpEncoding::Indexed;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha (0: no alpha); Masked only
    // The colour table: at colourTableAt, entries of colourEntrySize bytes (3
    // after a core header, else 4, blue first). coloursDeclared is what the
    // header claims (or the depth's full count); colourCount the entries that
    // are usable, all inside the file and before the pixels. 0 above 8 bpp.
    std::size_t colourTableAt = 0;
    std::size_t colourEntrySize = 4;
    std::size_t coloursDeclared = 0;
    std::size_t colourCount = 0;
    std::size_t pixelOffset = 0;
    // Bytes per stored row, padded to four; uncompressed only. All rows but
    // the last one's padding are inside the file.
    std::size_t stride = 0;
};

// Checks every header field, the bit masks, the colour table and, for
// uncompressed pixels, that all rows are in the file. `head` is the file's
// first min(fileSize, kBmpHeadBytes) bytes, all that is read; no pixel is.
// Returns None and fills `layout`, or the first problem found.
BmpProblem ReadBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                         std::size_t maxPixels, BmpLayout& layout);

// A mask the format can use: one run of set bits inside the pixel, or zero.
bool IsContiguousMask(std::uint32_t mask, std::uint16_t bitsPerPixel);

// The bits of `pixel` under `mask` scaled to 0..255: narrow channels spread
// over the whole range (a 5-bit 31 and a 1-bit 1 are 255), wide ones keep
// their top eight bits. 0 for an empty mask.
std::uint32_t ScaleMaskedChannel(std::uint32_t pixel, std::uint32_t mask);

}  // namespace glint
