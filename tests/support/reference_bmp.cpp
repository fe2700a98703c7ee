/*
 * Reads a .bmp file in two steps: ParseBmpFile checks the headers and works out where the rows
 * lie, then BmpPixel fetches single pixels by that result. All bounds checks are in the first
 * step, so BmpPixel must get the same bytes that were parsed. The byte readers and mask helpers
 * check nothing themselves and rely on the order of the tests around them. MadeUpBmpHeader goes
 * the other way and writes headers from whatever values it is given.
 */
#include "tests/support/reference_bmp.h"

#include <array>

namespace glint {

namespace {

// Signed, so that its negative can bound the height of a top-down picture.
constexpr std::int64_t kMaxSide = 32768;

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

// The mask must not be zero, or the loop would shift past the last bit. IsRun tests for zero
// before it calls this.
int LowestBit(std::uint32_t mask) {
    int low = 0;
    while (((mask >> low) & 1) == 0) ++low;
    return low;
}

int BitCount(std::uint32_t mask) {
    int count = 0;
    // Each step clears the lowest set bit, so 0x7c00 takes five.
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

// One unbroken run of set bits, all inside a pixel of `bits` bits.
bool IsRun(std::uint32_t mask, std::uint32_t bits) {
    if (mask == 0) return false;
    // Shifting a 32-bit value by 32 is undefined, hence the test of `bits` first.
    if (bits < 32 && (mask >> bits) != 0) return false;
    const std::uint32_t shifted = mask >> LowestBit(mask);
    // Adding one to an unbroken run clears all its bits: 0111 & 1000 is 0, but 0101 & 0110 is not.
    // A full 32-bit mask wraps to 0 and passes.
    return (shifted & (shifted + 1)) == 0;
}

// A channel's stored bits as 0..255: narrow channels stretched over the
// whole range, wide ones cut to their top eight bits.
std::uint32_t Level(std::uint32_t pixel, std::uint32_t mask) {
    const int width = BitCount(mask);
    const std::uint32_t value = (pixel & mask) >> LowestBit(mask);
    if (width >= 8) return value >> (width - 8);
    const std::uint32_t most = (1u << width) - 1;
    // Half the divisor is added to round to nearest: 16 in a five-bit channel is (4080 + 15) / 31
    // = 132, and 31 gives 255.
    return (value * 255 + most / 2) / most;
}

}  // namespace

std::optional<ParsedBmp> ParseBmpFile(std::span<const std::uint8_t> file) {
    // With 54 bytes present, the fixed offsets read below, up to the colour count at 46, are
    // inside the file.
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const std::uint32_t headerSize = Le32(file, 14);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
        return std::nullopt;
    }
    if (file.size() < 14 + std::size_t{headerSize}) return std::nullopt;

    const auto width = static_cast<std::int32_t>(Le32(file, 18));
    const auto height = static_cast<std::int32_t>(Le32(file, 22));
    const std::uint32_t planes = Le16(file, 26);
    const std::uint32_t bits = Le16(file, 28);
    const std::uint32_t compression = Le32(file, 30);
    const std::uint32_t coloursUsed = Le32(file, 46);
    // These bounds also let the height be negated without overflow and keep the stride above zero
    // for the division at the end.
    if (planes != 1 || width < 1 || width > kMaxSide || height == 0 || height < -kMaxSide ||
        height > kMaxSide) {
        return std::nullopt;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return std::nullopt;
    }
    if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32))) {
        return std::nullopt;
    }

    ParsedBmp bmp;
    bmp.dib.width = width;
    bmp.dib.height = height < 0 ? -height : height;
    bmp.topDown = height < 0;
    bmp.dib.bitsPerPixel = static_cast<std::uint16_t>(bits);
    bmp.dib.compression = compression;
    std::size_t tableAt = 14 + std::size_t{headerSize};
    if (compression == kBiBitfields) {
        // After a 40-byte header, three masks follow it; the longer headers
        // hold them, and from 56 bytes on an alpha mask too.
        if (headerSize == 40) tableAt += 12;
        if (file.size() < tableAt) return std::nullopt;
        std::uint32_t seen = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            // Offset 54 is the end of a 40-byte header, and the longer headers keep their masks at
            // that same place, so one offset serves both.
            const std::uint32_t mask = Le32(file, 54 + 4 * i);
            if (!IsRun(mask, bits) || (seen & mask) != 0) return std::nullopt;
            seen |= mask;
            bmp.dib.masks[i] = mask;
        }
        if (headerSize >= 56) {
            // The alpha mask is checked for shape and overlap but not kept; zero means there is
            // none.
            const std::uint32_t alpha = Le32(file, 66);
            if (alpha != 0 && (!IsRun(alpha, bits) || (seen & alpha) != 0)) return std::nullopt;
        }
    }
    bmp.pixelOffset = Le32(file, 10);
    // Besides refusing pixels inside the headers, this keeps the subtraction in the colour table
    // check from wrapping.
    if (bmp.pixelOffset < tableAt) return std::nullopt;
    if (bits <= 8) {
        const std::size_t most = std::size_t{1} << bits;
        // A count of 0 stands for the full table, 256 colours at 8 bits. The table must fit both
        // before the pixels and inside the file.
        const std::size_t declared = coloursUsed == 0 ? most : coloursUsed;
        if (declared > most || bmp.pixelOffset - tableAt < 4 * declared ||
            file.size() - tableAt < 4 * declared) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < declared; ++i) {
            bmp.dib.colourTable.push_back(Le32(file, tableAt + 4 * i) & 0xffffff);
        }
    }
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words,
    // 32 bytes.
    bmp.stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // The offset is tested first so that the subtraction cannot wrap; whole rows are then counted
    // by division, so the last row needs its padding too.
    if (bmp.pixelOffset > file.size() ||
        (file.size() - bmp.pixelOffset) / bmp.stride < static_cast<std::size_t>(bmp.dib.height)) {
        return std::nullopt;
    }
    return bmp;
}

std::vector<std::uint8_t> MadeUpBmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                          std::uint32_t compression,
                                          const std::vector<std::uint32_t>& colours,
                                          std::size_t pixelBytes) {
    const auto offset = static_cast<std::uint32_t>(14 + 40 + 4 * colours.size());
    std::vector<std::uint8_t> out = {'B', 'M'};
    AppendLe32(out, offset + static_cast<std::uint32_t>(pixelBytes));
    AppendLe32(out, 0);
    AppendLe32(out, offset);
    AppendLe32(out, 40);
    AppendLe32(out, static_cast<std::uint32_t>(width));
    // The cast keeps a negative height's two's complement bits, which the parser casts back.
    AppendLe32(out, static_cast<std::uint32_t>(height));
    AppendLe16(out, 1);
    AppendLe16(out, bits);
    // The rest of the header in file order: compression, image size, two resolutions in pixels per
    // metre, colours used and colours important.
    for (std::uint32_t v : {compression, static_cast<std::uint32_t>(pixelBytes), 2835u, 2835u,
                            static_cast<std::uint32_t>(colours.size()), 0u}) {
        AppendLe32(out, v);
    }
    for (std::uint32_t c : colours) AppendLe32(out, c & 0xffffff);
    return out;
}

std::uint32_t BmpPixel(const ParsedBmp& bmp, std::span<const std::uint8_t> file, std::int32_t x,
                       std::int32_t y) {
    const DibDescription& dib = bmp.dib;
    // Bottom-up files store the last row first: with height 4, y = 0 is stored row 3.
    const std::int32_t row = bmp.topDown ? y : dib.height - 1 - y;
    const std::size_t at = bmp.pixelOffset + bmp.stride * static_cast<std::size_t>(row);
    const auto col = static_cast<std::size_t>(x);
    switch (dib.bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            const std::size_t bit = col * dib.bitsPerPixel;
            // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 3 starts at bit 12,
            // so it is byte 1 with shift 0, the low half.
            const unsigned shift = static_cast<unsigned>(8 - dib.bitsPerPixel - bit % 8);
            const std::uint32_t index =
                (std::uint32_t{file[at + bit / 8]} >> shift) & ((1u << dib.bitsPerPixel) - 1);
            // A table may be shorter than the depth allows; an index past its end reads as black.
            return index < dib.colourTable.size() ? dib.colourTable[index] : 0;
        }
        case 24:
            // The bytes are stored blue, green, red.
            return std::uint32_t{file[at + 3 * col]} | std::uint32_t{file[at + 3 * col + 1]} << 8 |
                   std::uint32_t{file[at + 3 * col + 2]} << 16;
        default: {
            const bool wide = dib.bitsPerPixel == 32;
            const std::uint32_t pixel = wide ? Le32(file, at + 4 * col) : Le16(file, at + 2 * col);
            std::array<std::uint32_t, 3> masks = dib.masks;
            // BI_RGB files carry no masks, so the format's own apply: eight bits a channel at 32
            // bits, five at 16, with the top bits ignored.
            if (dib.compression == kBiRgb) {
                masks = wide ? std::array<std::uint32_t, 3>{0xff0000, 0xff00, 0xff}
                             : std::array<std::uint32_t, 3>{0x7c00, 0x3e0, 0x1f};
            }
            return Level(pixel, masks[0]) << 16 | Level(pixel, masks[1]) << 8 |
                   Level(pixel, masks[2]);
        }
    }
}

}  // namespace glint
