/*
 * Turns a bitmap description and its rows into the bytes of a .bmp file in memory. The header is
 * built first, and only from a description that passes every layout check, so the size arithmetic
 * after them starts from bounded, positive values. The whole-file path then appends the caller's
 * rows unchanged, with no padding or reordering. Refusal at any step comes back as an empty
 * vector.
 */
#include "bmp/bmp_writer.h"

#include <limits>

namespace glint {

namespace {

constexpr std::size_t kInfoHeaderSize = 40;
// Far beyond any display; keeps every size computation inside 32 bits.
constexpr std::int32_t kMaxSide = 1 << 15;

bool IsSupportedDepth(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool IsValidMask(std::uint32_t mask, std::uint16_t bits) {
    return mask != 0 && IsContiguousMask(mask, bits);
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
        // No bit may belong to two channels: 0xF800, 0x07E0 and 0x001F pass, but widening the last
        // to 0x003F would share bit 5 with green.
        if ((dib.masks[0] & dib.masks[1]) || (dib.masks[0] & dib.masks[2]) ||
            (dib.masks[1] & dib.masks[2])) {
            return false;
        }
    } else if (dib.compression != kBiRgb) {
        return false;
    }
    if (dib.bitsPerPixel <= 8) {
        // A table may be shorter than the depth allows, 1 to 16 entries at 4 bits, since its
        // length is written in the header.
        const std::size_t most = std::size_t{1} << dib.bitsPerPixel;
        if (dib.colourTable.empty() || dib.colourTable.size() > most) return false;
    } else if (!dib.colourTable.empty()) {
        return false;
    }
    return true;
}

}  // namespace

std::size_t DibStride(std::int32_t width, std::uint16_t bitsPerPixel) {
    if (width <= 0 || width > kMaxSide || bitsPerPixel == 0 || bitsPerPixel > 32) return 0;
    const std::size_t bits = static_cast<std::size_t>(width) * bitsPerPixel;
    // Rounds up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    return ((bits + 31) / 32) * 4;
}

std::vector<std::uint8_t> EncodeBmpHeader(const DibDescription& dib) {
    if (!HasValidLayout(dib)) return {};
    const std::size_t stride = DibStride(dib.width, dib.bitsPerPixel);
    const std::size_t imageSize = stride * static_cast<std::size_t>(dib.height);
    // Masks and a colour table never occur together, as the layout check allows a table only up to
    // 8 bits and masks only at 16 or 32. This must equal the bytes appended last, or the pixel
    // offset would be wrong.
    const std::size_t extra = dib.compression == kBiBitfields ? 3 * 4 : dib.colourTable.size() * 4;
    const std::size_t pixelOffset = kBmpFileHeaderSize + kInfoHeaderSize + extra;
    const std::size_t fileSize = pixelOffset + imageSize;
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) return {};

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset);
    out.push_back('B');
    out.push_back('M');
    AppendLe32(out, static_cast<std::uint32_t>(fileSize));
    AppendLe32(out, 0);  // reserved
    AppendLe32(out, static_cast<std::uint32_t>(pixelOffset));

    AppendLe32(out, kInfoHeaderSize);
    AppendLe32(out, static_cast<std::uint32_t>(dib.width));
    AppendLe32(out, static_cast<std::uint32_t>(dib.height));
    AppendLe16(out, 1);  // planes
    AppendLe16(out, dib.bitsPerPixel);
    AppendLe32(out, dib.compression);
    AppendLe32(out, static_cast<std::uint32_t>(imageSize));
    AppendLe32(out, 3780);  // 96 dpi in pixels per metre
    AppendLe32(out, 3780);
    AppendLe32(out, static_cast<std::uint32_t>(dib.colourTable.size()));
    AppendLe32(out, 0);  // all colours important

    if (dib.compression == kBiBitfields) {
        for (std::uint32_t mask : dib.masks) AppendLe32(out, mask);
    } else {
        for (std::uint32_t rgb : dib.colourTable) AppendLe32(out, rgb & 0x00ffffff);  // B, G, R, 0
    }
    return out;
}

std::vector<std::uint8_t> EncodeBmpFile(const DibDescription& dib,
                                        std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> out = EncodeBmpHeader(dib);
    if (out.empty()) return {};
    const std::size_t imageSize =
        DibStride(dib.width, dib.bitsPerPixel) * static_cast<std::size_t>(dib.height);
    // Rows must arrive already padded: 3 by 2 pixels at 24 bits need 2 * 12 = 24 bytes, and a
    // tightly packed 18 are refused.
    if (pixels.size() != imageSize) return {};
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

}  // namespace glint
