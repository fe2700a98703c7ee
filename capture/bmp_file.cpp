/*
 * Writes bitmap files and reads them back, with one layout check shared by both directions.
 * Encoding validates the description, then appends headers, masks or colours, and rows. Parsing
 * copies the header fields into the same description, bounds each read by the file's length, and
 * returns offsets instead of pixels. Pixel lookup then works from those offsets without checking
 * them again, so it must be given a successful parse result together with the same file bytes.
 */
#include "capture/bmp_file.h"

#include <bit>
#include <limits>

namespace glint {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// Far beyond any display; keeps every size computation inside 32 bits.
constexpr std::int32_t kMaxSide = 1 << 15;

bool IsSupportedDepth(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// Does no bounds check: the caller must have made sure that the bytes from `at` on exist, two here
// and four for Get32.
std::uint32_t Get16(std::span<const std::uint8_t> in, std::size_t at) {
    return std::uint32_t{in[at]} | (std::uint32_t{in[at + 1]} << 8);
}

std::uint32_t Get32(std::span<const std::uint8_t> in, std::size_t at) {
    return Get16(in, at) | (Get16(in, at + 2) << 16);
}

// A mask is usable when it is a single run of set bits inside the pixel.
bool IsValidMask(std::uint32_t mask, std::uint16_t bits) {
    // Zero has to go first, since its trailing zero count is 32 and the shift below would be
    // undefined.
    if (mask == 0) return false;
    // The test for 32 bits avoids a shift by the full width of the type, which is undefined as
    // well.
    if (bits < 32 && (mask >> bits) != 0) return false;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    // Adding one to a solid run clears all of it: 0x7e0 shifts down to 0x3f, and 0x3f & 0x40 is 0.
    // With a gap, as in 0x5, 0x5 & 0x6 leaves 0x4 and the mask is refused.
    return (shifted & (shifted + 1)) == 0;
}

bool HasValidLayout(const DibDescription& dib) {
    if (dib.width <= 0 || dib.height <= 0 || dib.width > kMaxSide || dib.height > kMaxSide) {
        return false;
    }
    if (!IsSupportedDepth(dib.bitsPerPixel)) return false;
    if (dib.compression == kBiBitfields) {
        if (dib.bitsPerPixel != 16 && dib.bitsPerPixel != 32) return false;
        for (std::uint32_t mask : dib.masks) {
            if (!IsValidMask(mask, dib.bitsPerPixel)) return false;
        }
        // Each pair is tested for a shared bit, so no bit of a pixel can count towards two
        // colours.
        if ((dib.masks[0] & dib.masks[1]) || (dib.masks[0] & dib.masks[2]) ||
            (dib.masks[1] & dib.masks[2])) {
            return false;
        }
    } else if (dib.compression != kBiRgb) {
        return false;
    }
    if (dib.bitsPerPixel <= 8) {
        const std::size_t most = std::size_t{1} << dib.bitsPerPixel;
        if (dib.colourTable.empty() || dib.colourTable.size() > most) return false;
    } else if (!dib.colourTable.empty()) {
        return false;
    }
    return true;
}

// The value of the bits under `mask`, scaled to 0..255.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    // The mask must be non-zero and contiguous, as HasValidLayout ensures; a zero mask would make
    // `most` 0 and divide by it.
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const std::uint32_t value = (pixel & mask) >> shift;
    // Wide channels keep their top eight bits, so a 10-bit 1023 becomes 255.
    if (width >= 8) return value >> (width - 8);
    const std::uint32_t most = (1u << width) - 1;
    // Adding half the divisor rounds to nearest. For five bits, 31 gives 255 and 16 gives (4080 +
    // 15) / 31 = 132.
    return (value * 255 + most / 2) / most;
}

}  // namespace

std::size_t DibStride(std::int32_t width, std::uint16_t bitsPerPixel) {
    if (width <= 0 || width > kMaxSide || bitsPerPixel == 0 || bitsPerPixel > 32) return 0;
    const std::size_t bits = static_cast<std::size_t>(width) * bitsPerPixel;
    return ((bits + 31) / 32) * 4;
}

std::vector<std::uint8_t> EncodeBmpHeader(const DibDescription& dib) {
    if (!HasValidLayout(dib)) return {};
    const std::size_t stride = DibStride(dib.width, dib.bitsPerPixel);
    const std::size_t imageSize = stride * static_cast<std::size_t>(dib.height);
    // Only one of the two can be present. Three masks put the rows at 14 + 40 + 12 = 66, a table
    // of 256 colours at 14 + 40 + 1024 = 1078.
    const std::size_t extra =
        dib.compression == kBiBitfields ? 3 * 4 : dib.colourTable.size() * 4;
    const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + extra;
    const std::size_t fileSize = pixelOffset + imageSize;
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) return {};

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(fileSize));
    Put32(out, 0);  // reserved
    Put32(out, static_cast<std::uint32_t>(pixelOffset));

    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(dib.width));
    Put32(out, static_cast<std::uint32_t>(dib.height));
    Put16(out, 1);  // planes
    Put16(out, dib.bitsPerPixel);
    Put32(out, dib.compression);
    Put32(out, static_cast<std::uint32_t>(imageSize));
    Put32(out, 3780);  // 96 dpi in pixels per metre
    Put32(out, 3780);
    Put32(out, static_cast<std::uint32_t>(dib.colourTable.size()));
    Put32(out, 0);  // all colours important

    if (dib.compression == kBiBitfields) {
        for (std::uint32_t mask : dib.masks) Put32(out, mask);
    } else {
        for (std::uint32_t rgb : dib.colourTable) Put32(out, rgb & 0x00ffffff);  // B, G, R, 0
    }
    return out;
}

std::vector<std::uint8_t> EncodeBmpFile(const DibDescription& dib,
                                        std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> out = EncodeBmpHeader(dib);
    if (out.empty()) return {};
    const std::size_t imageSize =
        DibStride(dib.width, dib.bitsPerPixel) * static_cast<std::size_t>(dib.height);
    // After a successful header the stride is not 0, so an empty span is refused here too.
    if (pixels.size() != imageSize) return {};
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::optional<ParsedBmp> ParseBmpFile(std::span<const std::uint8_t> file) {
    // Guarantees 54 bytes, which covers all the fixed offsets read below, the last being the four
    // bytes at 46. The subtraction in the header size check also relies on it, as it cannot wrap.
    if (file.size() < kFileHeaderSize + kInfoHeaderSize) return std::nullopt;
    if (file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const std::size_t pixelOffset = Get32(file, 10);
    const std::size_t infoSize = Get32(file, 14);
    if (infoSize < kInfoHeaderSize || infoSize > file.size() - kFileHeaderSize) {
        return std::nullopt;
    }

    ParsedBmp bmp;
    const auto width = static_cast<std::int32_t>(Get32(file, 18));
    const auto rawHeight = static_cast<std::int32_t>(Get32(file, 22));
    if (Get16(file, 26) != 1) return std::nullopt;  // planes
    bmp.dib.bitsPerPixel = static_cast<std::uint16_t>(Get16(file, 28));
    bmp.dib.compression = Get32(file, 30);
    const std::uint32_t coloursUsed = Get32(file, 46);
    // The lowest 32-bit value has no positive counterpart, so negating it below would overflow.
    if (rawHeight == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
    // A negative height marks rows stored from the top. The sign moves into `topDown` and the
    // description keeps a positive height, which HasValidLayout requires.
    bmp.topDown = rawHeight < 0;
    bmp.dib.width = width;
    bmp.dib.height = bmp.topDown ? -rawHeight : rawHeight;
    if (width <= 0 || bmp.dib.height <= 0 || width > kMaxSide || bmp.dib.height > kMaxSide) {
        return std::nullopt;
    }
    // Must come before the table is sized, because the depth is used there as a shift count.
    if (!IsSupportedDepth(bmp.dib.bitsPerPixel)) return std::nullopt;

    std::size_t tableAt = kFileHeaderSize + infoSize;
    if (bmp.dib.compression == kBiBitfields) {
        // A 40-byte header is followed by the three masks; longer headers hold them inside.
        const std::size_t masksAt = infoSize == kInfoHeaderSize ? tableAt : kFileHeaderSize + 40;
        if (masksAt + 12 > file.size()) return std::nullopt;
        for (std::size_t i = 0; i < 3; ++i) bmp.dib.masks[i] = Get32(file, masksAt + 4 * i);
        // The masks after a short header push the colour table back from 54 to 66; masks inside a
        // longer header are already counted in `infoSize`.
        if (infoSize == kInfoHeaderSize) tableAt += 12;
    } else if (bmp.dib.compression != kBiRgb) {
        return std::nullopt;
    }
    if (bmp.dib.bitsPerPixel <= 8) {
        const std::size_t most = std::size_t{1} << bmp.dib.bitsPerPixel;
        // A count of 0 stands for the full table, 256 entries at 8 bpp. The count is capped before
        // it is multiplied, so a huge value from the file cannot overflow the bounds test.
        const std::size_t entries = coloursUsed == 0 ? most : coloursUsed;
        if (entries > most || tableAt + entries * 4 > file.size()) return std::nullopt;
        for (std::size_t i = 0; i < entries; ++i) {
            bmp.dib.colourTable.push_back(Get32(file, tableAt + 4 * i) & 0x00ffffff);
        }
    }
    // Catches what was not tested while reading: unusable or overlapping masks, and masks with a
    // depth other than 16 or 32.
    if (!HasValidLayout(bmp.dib)) return std::nullopt;

    bmp.stride = DibStride(bmp.dib.width, bmp.dib.bitsPerPixel);
    bmp.pixelOffset = pixelOffset;
    const std::size_t imageSize = bmp.stride * static_cast<std::size_t>(bmp.dib.height);
    // The offset is compared with the file size before it is subtracted, otherwise the unsigned
    // difference could wrap and let the rows run past the end.
    if (pixelOffset < tableAt || pixelOffset > file.size() ||
        imageSize > file.size() - pixelOffset) {
        return std::nullopt;
    }
    return bmp;
}

std::uint32_t BmpPixel(const ParsedBmp& bmp, std::span<const std::uint8_t> file, std::int32_t x,
                       std::int32_t y) {
    // Bottom-up files store the last row first: with height 10, y = 0 is stored row 9.
    const std::int32_t row = bmp.topDown ? y : bmp.dib.height - 1 - y;
    const std::size_t at = bmp.pixelOffset + bmp.stride * static_cast<std::size_t>(row);
    const auto col = static_cast<std::size_t>(x);
    const DibDescription& dib = bmp.dib;
    switch (dib.bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            const std::size_t bit = col * dib.bitsPerPixel;
            const std::uint32_t byte = file[at + bit / 8];
            // The leftmost pixel sits in the highest bits. At 4 bpp, x = 2 starts at bit 8, so it
            // is byte 1 with shift 4; x = 3 starts at bit 12, the same byte with shift 0.
            const unsigned shift = static_cast<unsigned>(8 - dib.bitsPerPixel - bit % 8);
            const std::uint32_t index = (byte >> shift) & ((1u << dib.bitsPerPixel) - 1);
            // A table may be shorter than the depth allows, so an index past its end gives black
            // instead of a read out of bounds.
            return index < dib.colourTable.size() ? dib.colourTable[index] : 0;
        }
        case 24:
            // Bytes are stored blue, green, red, so the first two form the low 16 bits and the
            // third becomes red.
            return Get16(file, at + 3 * col) | (std::uint32_t{file[at + 3 * col + 2]} << 16);
        default: {
            const bool wide = dib.bitsPerPixel == 32;
            const std::uint32_t pixel = wide ? Get32(file, at + 4 * col) : Get16(file, at + 2 * col);
            std::array<std::uint32_t, 3> masks = dib.masks;
            // A BI_RGB file leaves the masks at zero, which Channel cannot take, so the format's
            // fixed layouts stand in: 8 bits a channel at 32 bpp, 5 at 16 bpp.
            if (dib.compression == kBiRgb) {
                masks = wide ? std::array<std::uint32_t, 3>{0xff0000, 0xff00, 0xff}
                             : std::array<std::uint32_t, 3>{0x7c00, 0x3e0, 0x1f};
            }
            return (Channel(pixel, masks[0]) << 16) | (Channel(pixel, masks[1]) << 8) |
                   Channel(pixel, masks[2]);
        }
    }
}

}  // namespace glint
