// The one home of the .gif format: the decoder of the program's own GIF
// resources (the backdrop tile). Portable: no Win32 here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace glint {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::uint8_t> pixels;    // width*height indices, top-down rows
};

// Larger frames are refused so that a few header bytes cannot demand an arbitrary allocation.
inline constexpr int kMaxGifSide = 16384;

// Decodes the first image of a GIF87a/GIF89a file. The result has the size of that image's own
// descriptor (its position on the logical screen is not applied) and the palette that governs
// it: the local colour table if present, else the global one.
//
// Returns std::nullopt when:
//  - the signature is wrong, or the file ends (or a sub-block runs past the end) anywhere before
//    the image data's block terminator; nothing after that terminator is read, so a missing
//    trailer is fine;
//  - the trailer or an unknown block type comes before the first image;
//  - the image is empty, wider or taller than kMaxGifSide, or not inside the logical screen;
//  - neither a local nor a global colour table exists;
//  - the LZW minimum code size is outside 2..8, or the code stream refers to a code that is not
//    yet defined;
//  - any pixel index is not below the palette size (rejected rather than remapped, so that a
//    damaged picture is noticed instead of drawn in wrong colours).
// When the code stream ends (end-of-information code or end of data) before every pixel is
// set, the remaining pixels are index 0. Codes beyond the last pixel are ignored.
std::optional<IndexedImage> DecodeGif(std::span<const std::uint8_t> file);

}  // namespace glint
