// Writing a picture as a Windows bitmap (.bmp) file. The picture comes as
// the system describes a device-independent bitmap (DibDescription) with its
// rows; another file format takes the same description and rows.
// Portable: no Win32 here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bmp/bmp_layout.h"

namespace glint {

// The format's numbers, little-endian, at the end of `out`.
inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    AppendLe16(out, v & 0xffff);
    AppendLe16(out, v >> 16);
}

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

}  // namespace glint
