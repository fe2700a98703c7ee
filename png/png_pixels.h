// A picture as the system describes a device-independent bitmap
// (DibDescription and its rows, as the .bmp writer takes it) turned into the
// pixels a PNG file holds: 24-bit colour, or 8-bit indices into a palette
// for a palette picture. The colours are those the viewer's BMP reader
// decodes from the .bmp file of the same picture, by that reader's own code,
// so a picture saved both ways shows the same pixels: a 16-bit picture's
// channels are widened to eight bits by its rule, and indices past the
// colour table are black as there.
// Portable: no Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bmp/bmp_writer.h"

namespace glint {

enum class PngColours {
    Bgr24,     // three bytes a pixel: blue, green, red
    Indexed8,  // one byte a pixel, an index into `palette`
};

struct PngPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    PngColours colours = PngColours::Bgr24;
    std::size_t stride = 0;              // bytes a row, with nothing between rows
    std::vector<std::uint8_t> rows;      // height * stride bytes, the top row first
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB; Indexed8 only, 1 to 256 entries
};

// The PNG pixels of the bitmap `dib` describes, whose rows (bottom-up,
// padded as the description's stride) are `pixels`. Nothing when the
// description is not one the .bmp writer can carry or the pixels are not
// exactly its rows.
std::optional<PngPixels> PngPixelsOf(const DibDescription& dib,
                                     std::span<const std::uint8_t> pixels);

}  // namespace glint
