#include "bmp/bmp_layout.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace glint {

namespace {

constexpr std::size_t kCoreHeaderSize = 12;     // OS/2 1.x BITMAPCOREHEADER
constexpr std::size_t kOs2ShortestHeader = 16;  // OS/2 2.x, cut after the bit count
constexpr std::size_t kOs2HeaderSize = 64;      // OS/2 2.x BITMAPINFOHEADER2, in full
constexpr std::size_t kInfoHeaderSize = 40;     // BITMAPINFOHEADER
constexpr std::size_t kMasksAt = kBmpFileHeaderSize + kInfoHeaderSize;

// The Windows headers: 40, 52 and 56 (V2 and V3: RGB and RGBA masks), 108
// and 124 (V4 and V5).
bool IsWindowsHeaderSize(std::size_t size) {
    return size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

// An OS/2 2.x header may stop after any field from the bit count on; the
// fields it leaves out are zero.
bool IsOs2HeaderSize(std::size_t size) {
    return size >= kOs2ShortestHeader && size <= kOs2HeaderSize && !IsWindowsHeaderSize(size);
}

// A 32-bit field of the info header, the bytes past the header's end zero.
std::uint32_t HeaderField(std::span<const std::uint8_t> head, std::size_t at,
                          std::size_t headerEnd) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4 && at + k < headerEnd; ++k) {
        value |= std::uint32_t{head[at + k]} << (8 * k);
    }
    return value;
}

bool IsKnownDepth(std::uint32_t bits) {
    switch (bits) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

// Sorts the stored compression code into what this reader does with it.
BmpProblem CheckCompression(std::uint32_t compression, bool os2) {
    switch (compression) {
        case kBiRgb:
        case kBiRle8:
        case kBiRle4:
            return BmpProblem::None;
        case kBiBitfields:  // OS/2: Huffman 1D
            return os2 ? BmpProblem::UnsupportedCompression : BmpProblem::None;
        case kBiJpeg:  // OS/2: RLE24
            return os2 ? BmpProblem::UnsupportedCompression : BmpProblem::UnsupportedJpeg;
        case kBiPng:
            return os2 ? BmpProblem::BadCompression : BmpProblem::UnsupportedPng;
        case kBiAlphaBitfields:
            return os2 ? BmpProblem::BadCompression : BmpProblem::None;
        case 11:  // BI_CMYK, BI_CMYKRLE8, BI_CMYKRLE4: print spoolers only
        case 12:
        case 13:
            return os2 ? BmpProblem::BadCompression : BmpProblem::UnsupportedCompression;
        default:
            return BmpProblem::BadCompression;
    }
}

BmpProblem CheckEncoding(BmpLayout& layout) {
    const std::uint16_t bits = layout.bitsPerPixel;
    switch (layout.compression) {
        case kBiRle8:
            layout.encoding = BmpEncoding::Rle8;
            return bits == 8 ? BmpProblem::None : BmpProblem::CompressionMismatch;
        case kBiRle4:
            layout.encoding = BmpEncoding::Rle4;
            return bits == 4 ? BmpProblem::None : BmpProblem::CompressionMismatch;
        case kBiBitfields:
        case kBiAlphaBitfields:
            layout.encoding = BmpEncoding::Masked;
            return bits == 16 || bits == 32 ? BmpProblem::None : BmpProblem::CompressionMismatch;
        default:
            layout.encoding = bits <= 8    ? BmpEncoding::Indexed
                              : bits == 24 ? BmpEncoding::Bgr24
                                           : BmpEncoding::Masked;
            return BmpProblem::None;
    }
}

// Fills the masks and returns where the colour table (or the pixels) may start.
BmpProblem ReadMasks(std::span<const std::uint8_t> head, std::uint64_t size, BmpLayout& layout,
                     std::size_t& tableAt) {
    tableAt = kBmpFileHeaderSize + layout.infoHeaderSize;
    if (layout.encoding != BmpEncoding::Masked) return BmpProblem::None;
    if (layout.compression == kBiRgb) {
        layout.masks = layout.bitsPerPixel == 16
                           ? std::array<std::uint32_t, 4>{0x7c00, 0x3e0, 0x1f, 0}
                           : std::array<std::uint32_t, 4>{0xff0000, 0xff00, 0xff, 0};
        return BmpProblem::None;
    }
    // A 40-byte header is followed by its masks; the longer headers hold them.
    const bool alphaStored = layout.compression == kBiAlphaBitfields ? layout.infoHeaderSize != 52
                                                                     : layout.infoHeaderSize >= 56;
    const std::size_t count = alphaStored ? 4 : 3;
    if (layout.infoHeaderSize == kInfoHeaderSize) {
        tableAt += 4 * count;
        if (size < tableAt) return BmpProblem::TruncatedHeader;
    }
    layout.masks = {};
    for (std::size_t i = 0; i < count; ++i) layout.masks[i] = ReadLe32(head, kMasksAt + 4 * i);

    std::uint32_t seen = 0;
    for (std::uint32_t mask : layout.masks) {
        if (!IsContiguousMask(mask, layout.bitsPerPixel) || (seen & mask) != 0) {
            return BmpProblem::BadMasks;
        }
        seen |= mask;
    }
    if ((layout.masks[0] | layout.masks[1] | layout.masks[2]) == 0) return BmpProblem::BadMasks;
    return BmpProblem::None;
}

BmpProblem ReadColourTable(std::uint64_t size, std::uint32_t coloursUsed, std::size_t tableAt,
                           BmpLayout& layout) {
    layout.colourTableAt = tableAt;
    layout.colourEntrySize = layout.infoHeaderSize == kCoreHeaderSize ? 3 : 4;
    if (layout.pixelOffset < tableAt) return BmpProblem::BadPixelOffset;
    if (layout.bitsPerPixel > 8) return BmpProblem::None;

    const std::size_t most = std::size_t{1} << layout.bitsPerPixel;
    layout.coloursDeclared = coloursUsed == 0 ? most : coloursUsed;
    // Some writers store fewer entries than they declare and start the pixels
    // straight after them; the offset tells how many there are. Others store
    // more than the depth can use, which are skipped. More than both is a
    // broken count.
    const std::size_t room = (layout.pixelOffset - tableAt) / layout.colourEntrySize;
    if (layout.coloursDeclared > most && layout.coloursDeclared > room) {
        return BmpProblem::BadColourCount;
    }
    layout.colourCount = std::min({layout.coloursDeclared, most, room});
    if (layout.pixelOffset == tableAt) return BmpProblem::NoColourTable;
    if (layout.colourCount == 0) return BmpProblem::BadPixelOffset;
    if (layout.colourCount > (size - tableAt) / layout.colourEntrySize) {
        return BmpProblem::TruncatedColourTable;
    }
    return BmpProblem::None;
}

BmpProblem CheckPixelsPresent(std::uint64_t size, BmpLayout& layout) {
    if (layout.pixelOffset > size) return BmpProblem::Truncated;
    if (layout.encoding == BmpEncoding::Rle8 || layout.encoding == BmpEncoding::Rle4) {
        return BmpProblem::None;
    }
    const std::uint64_t rowBits =
        std::uint64_t{static_cast<std::uint32_t>(layout.width)} * layout.bitsPerPixel;
    const std::uint64_t rowBytes = (rowBits + 7) / 8;
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    const std::uint64_t available = size - layout.pixelOffset;
    // The last row's padding is often left off; nothing of it is read.
    if (rowBytes > available ||
        static_cast<std::uint64_t>(layout.height - 1) > (available - rowBytes) / stride) {
        return BmpProblem::Truncated;
    }
    layout.stride = static_cast<std::size_t>(stride);
    return BmpProblem::None;
}

}  // namespace

bool IsContiguousMask(std::uint32_t mask, std::uint16_t bitsPerPixel) {
    if (mask == 0) return true;
    if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) return false;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

std::uint32_t ScaleMaskedChannel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const std::uint32_t value = (pixel & mask) >> shift;
    if (width >= 8) return value >> (width - 8);
    const std::uint32_t most = (1u << width) - 1;
    return (value * 255 + most / 2) / most;
}

BmpProblem ReadBmpLayout(std::span<const std::uint8_t> head, std::uint64_t size,
                         std::size_t maxPixels, BmpLayout& layout) {
    layout = BmpLayout{};
    // Every offset read below is inside the head, whose length the checks
    // against `size` bound.
    if (head.size() != std::min<std::uint64_t>(size, kBmpHeadBytes)) return BmpProblem::ReadFailed;
    if (size == 0) return BmpProblem::Empty;
    if (head[0] != 'B' || (size >= 2 && head[1] != 'M')) return BmpProblem::NotBmp;
    if (size < kBmpFileHeaderSize + 4) return BmpProblem::TruncatedHeader;

    const std::uint32_t headerSize = ReadLe32(head, kBmpFileHeaderSize);
    const bool os2 = IsOs2HeaderSize(headerSize);
    if (headerSize != kCoreHeaderSize && !os2 && !IsWindowsHeaderSize(headerSize)) {
        return BmpProblem::BadHeaderSize;
    }
    layout.infoHeaderSize = headerSize;
    if (size - kBmpFileHeaderSize < headerSize) return BmpProblem::TruncatedHeader;
    layout.pixelOffset = ReadLe32(head, 10);
    const std::size_t headerEnd = kBmpFileHeaderSize + headerSize;

    std::uint32_t planes = 0;
    std::uint32_t bits = 0;
    std::uint32_t coloursUsed = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (headerSize == kCoreHeaderSize) {
        width = ReadLe16(head, 18);
        height = ReadLe16(head, 20);
        planes = ReadLe16(head, 22);
        bits = ReadLe16(head, 24);
    } else {
        width = static_cast<std::int32_t>(ReadLe32(head, 18));
        height = static_cast<std::int32_t>(ReadLe32(head, 22));
        planes = ReadLe16(head, 26);
        bits = ReadLe16(head, 28);
        layout.compression = HeaderField(head, 30, headerEnd);
        coloursUsed = HeaderField(head, 46, headerEnd);
    }
    if (planes != 1) return BmpProblem::BadPlanes;
    if (BmpProblem p = CheckCompression(layout.compression, os2); p != BmpProblem::None) return p;
    if (!IsKnownDepth(bits)) return BmpProblem::BadBitCount;
    layout.bitsPerPixel = static_cast<std::uint16_t>(bits);
    if (BmpProblem p = CheckEncoding(layout); p != BmpProblem::None) return p;

    // INT32_MIN has no positive counterpart; the int64 keeps its negation defined.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return BmpProblem::BadDimensions;
    }
    layout.topDown = height < 0;
    if (layout.topDown) height = -height;
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels) {
        return BmpProblem::TooLarge;
    }
    layout.width = static_cast<std::int32_t>(width);
    layout.height = static_cast<std::int32_t>(height);

    std::size_t tableAt = 0;
    if (BmpProblem p = ReadMasks(head, size, layout, tableAt); p != BmpProblem::None) return p;
    if (BmpProblem p = ReadColourTable(size, coloursUsed, tableAt, layout); p != BmpProblem::None) {
        return p;
    }
    return CheckPixelsPresent(size, layout);
}

}  // namespace glint
