// What a .png file is made of, read and checked before any decoder sees it:
// the signature, the header (IHDR), every chunk's length, name and CRC, the
// order of the chunks the format prescribes, and the picture's size against
// a pixel cap. The decoder (png_decoder) then reads only the chunks that
// make the picture (IHDR, PLTE, tRNS, IDAT, IEND) of a file that passed.
// Portable: no Win32 here.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"

namespace glint {

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1a, '\n'};

// Why a file was not decoded. Each has a text for the user (PngProblemText).
enum class PngProblem {
    None,
    Empty,                 // zero bytes
    NotPng,                // no PNG signature
    TruncatedHeader,       // ends inside the signature or the header chunk
    Truncated,             // ends before its last image data chunk is complete
    TruncatedEnd,          // its pixels are complete but the end chunk never comes
    NoHeader,              // the first chunk is not a 13-byte IHDR
    BadDimensions,         // width or height 0 or above 2^31 - 1
    BadDepth,              // a colour type and bit depth the format does not combine
    BadMethods,            // a compression, filter or interlace method it does not have
    BadChunkLength,        // a chunk length above 2^31 - 1
    BadChunkName,          // a chunk name that is not four letters
    BadCrc,                // a chunk whose CRC does not match
    UnknownCriticalChunk,  // a chunk a decoder may not skip, of a kind not known
    MisplacedChunk,        // a second IHDR, PLTE or tRNS, one out of its place, IDATs apart
    NoPalette,             // colour type 3 without PLTE
    BadPalette,            // PLTE not a whole number of colours, none, or too many
    BadTransparency,       // tRNS of a length that does not fit, or with an alpha channel
    NoPixels,              // no IDAT before IEND
    BadEnd,                // an IEND with data
    BadCompressedData,     // the image data is no zlib stream, or the decoder found it damaged
    TooLarge,              // more pixels than the cap
    ReadFailed,            // the system could not read the file
    Stopped,               // the check or the decoding was asked to stop
    MissingPixels,         // the image data ends before the picture's last row
    BadFilter,             // a row names a filter the format does not have
    InterlacedTooLarge,    // interlaced, and more pixels than the decoder gathers so
};

// A run of the file's bytes.
struct PngSpan {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

inline constexpr std::uint8_t kPngGrey = 0;
inline constexpr std::uint8_t kPngRgb = 2;
inline constexpr std::uint8_t kPngIndexed = 3;
inline constexpr std::uint8_t kPngGreyAlpha = 4;
inline constexpr std::uint8_t kPngRgba = 6;

struct PngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;
    std::uint8_t colourType = 0;
    bool interlaced = false;
    std::uint32_t paletteEntries = 0;  // colour type 3 only
    std::uint64_t imageDataBytes = 0;  // all IDAT data together
    // What a decoder is handed, in this order: the signature and IHDR, PLTE
    // (colour type 3), tRNS when there is one, the IDAT chunks, IEND; runs of
    // adjacent chunks as one span. At most five spans.
    std::vector<PngSpan> decoderParts;
};

// Reads the file once from its start, a part at a time, and checks it. The
// size goes against `maxPixels` as soon as the header's CRC holds, before
// anything more is read. Returns None and fills `layout`, or the first
// problem found. With `stop`, returns Stopped soon after it becomes true.
PngProblem ReadPngLayout(ByteSource& file, std::size_t maxPixels, PngLayout& layout,
                         const std::atomic<bool>* stop = nullptr);

// The CRC-32 the format uses (ISO 3309, as zlib computes it), continued from
// `crc` (0 to start).
std::uint32_t PngCrc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// Whether the colour type and bit depth are a pair the format allows.
bool IsPngDepthAllowed(std::uint8_t colourType, std::uint8_t bitDepth);

// A short lower-case reason to show after the file's name and a colon, in
// the manner of the BMP reader's. Empty for None. The TooLarge text names
// the viewer's cap of 64 megapixels.
std::wstring_view PngProblemText(PngProblem problem);

}  // namespace glint
