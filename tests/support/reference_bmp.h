// A second, deliberately plain reader of uncompressed .bmp files for the
// tests, the fuzz target and the benchmarks: it checks what the program
// writes and what the program's decoder makes of a file. It shares no code
// with the decoder (bmp/bmp_reader, bmp/bmp_layout), so a fault in one is
// not repeated in the other; only the description type is common.
// Portable: no Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bmp/bmp_writer.h"

namespace glint {

// What a .bmp file says about itself, checked against the file's length.
struct ParsedBmp {
    DibDescription dib;
    bool topDown = false;
    std::size_t pixelOffset = 0;  // where the first stored row starts
    std::size_t stride = 0;
};

// Reads the headers of an uncompressed (BI_RGB or BI_BITFIELDS) bitmap of 1,
// 4, 8, 16, 24 or 32 bpp with a Windows info header of 40 bytes or more (40,
// 52, 56, 108 or 124), at most 32768 pixels a side, whose whole colour table
// and every row, padding included, are in the file. Nothing when any field
// is out of range or any part the headers point at lies outside the file.
// Stricter than the viewer's decoder: what this accepts, the decoder must
// show, with the same colours.
std::optional<ParsedBmp> ParseBmpFile(std::span<const std::uint8_t> file);

// The headers of a made-up file of any size, unchecked, for the tests: a
// 40-byte info header with `width`, `height` (negative: top-down), `bits`,
// `compression` and `colours` (0x00RRGGBB) after it, the pixels to follow
// straight after them, `pixelBytes` of them.
std::vector<std::uint8_t> MadeUpBmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                          std::uint32_t compression,
                                          const std::vector<std::uint32_t>& colours,
                                          std::size_t pixelBytes);

// One pixel of a parsed file as 0x00RRGGBB; x and y from the top-left corner.
// The caller keeps x and y inside the picture.
std::uint32_t BmpPixel(const ParsedBmp& bmp, std::span<const std::uint8_t> file, std::int32_t x,
                       std::int32_t y);

}  // namespace glint
