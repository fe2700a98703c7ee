// The Windows bitmap (.bmp) file format: writing a device-independent bitmap
// as a file and reading a file's layout back without trusting it. Portable:
// no Win32 here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "capture/bmp_layout.h"

namespace glint {

// A bottom-up device-independent bitmap as GetDIBits describes it.
struct DibDescription {
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive: rows stored bottom-up
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = kBiRgb;
    std::array<std::uint32_t, 3> masks{};    // red, green, blue; BI_BITFIELDS only
    std::vector<std::uint32_t> colourTable;  // 0x00RRGGBB; 1, 4 and 8 bpp only
};

// Bytes of one pixel row, padded to a multiple of four; 0 for sizes that are
// not positive or would overflow.
std::size_t DibStride(std::int32_t width, std::uint16_t bitsPerPixel);

// Everything before the pixel rows: BITMAPFILEHEADER, BITMAPINFOHEADER and
// the masks or colour table. Empty when the description is not one the format
// can carry (sizes, depth, masks, table length).
std::vector<std::uint8_t> EncodeBmpHeader(const DibDescription& dib);

// The whole file: BITMAPFILEHEADER, BITMAPINFOHEADER, the masks or colour
// table, then the pixel rows as given (stride * height bytes). Empty when the
// description is not one the format can carry (sizes, depth, masks, table
// length) or the pixels are not exactly the rows it describes.
std::vector<std::uint8_t> EncodeBmpFile(const DibDescription& dib,
                                        std::span<const std::uint8_t> pixels);

// What a .bmp file says about itself, checked against the file's length.
struct ParsedBmp {
    DibDescription dib;
    bool topDown = false;
    std::size_t pixelOffset = 0;  // where the first stored row starts
    std::size_t stride = 0;
};

// Reads the headers of an uncompressed (BI_RGB or BI_BITFIELDS) bitmap of 1,
// 4, 8, 16, 24 or 32 bpp with a 40-byte or longer info header, at most 32768
// pixels a side, whose colour table and every row, padding included, are in
// the file. Nothing when any header field is out of range or any part the
// headers point at lies outside the file, so a damaged or hostile file is
// refused rather than read past its end. Stricter than the viewer's
// DecodeBmp: it checks files this program wrote.
std::optional<ParsedBmp> ParseBmpFile(std::span<const std::uint8_t> file);

// One pixel of a parsed file as 0x00RRGGBB; x and y from the top-left corner.
// The caller keeps x and y inside the picture.
std::uint32_t BmpPixel(const ParsedBmp& bmp, std::span<const std::uint8_t> file, std::int32_t x,
                       std::int32_t y);

}  // namespace glint
