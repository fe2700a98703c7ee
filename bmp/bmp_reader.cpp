#include "bmp/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>

#include "bmp/bmp_layout.h"

namespace glint {

namespace {

constexpr std::uint32_t kOpaque = 0xff000000;

// A colour for every index a byte can hold, 0xAARRGGBB.
using BmpPalette = std::array<std::uint32_t, 256>;

// RLE escapes: the second byte after a zero count.
constexpr unsigned kEndOfLine = 0;
constexpr unsigned kEndOfBitmap = 1;
constexpr unsigned kDelta = 2;

// Every index a byte can hold has a colour, so no pixel needs a bounds check:
// the entries past the file's table are opaque black.
BmpPalette ReadPalette(std::span<const std::uint8_t> file, const BmpLayout& layout) {
    BmpPalette palette;
    palette.fill(kOpaque);
    for (std::size_t i = 0; i < layout.colourCount; ++i) {
        const std::size_t at = layout.colourTableAt + i * layout.colourEntrySize;
        palette[i] = kOpaque | (std::uint32_t{file[at + 2]} << 16) |
                     (std::uint32_t{file[at + 1]} << 8) | file[at];
    }
    return palette;
}

// One channel of a masked pixel as a table lookup: the shift brings the mask's
// bits (its top eight, when it is wider) to the bottom, and the table scales
// them and puts them in place.
struct ChannelLookup {
    int shift = 0;
    std::uint32_t bits = 0;
    std::array<std::uint32_t, 256> value{};
};

ChannelLookup MakeChannelLookup(std::uint32_t mask, int place, std::uint32_t absent) {
    ChannelLookup lookup;
    if (mask == 0) {
        lookup.value[0] = absent << place;
        return lookup;
    }
    const int low = std::countr_zero(mask);
    const int width = std::popcount(mask);
    lookup.shift = low + std::max(width - 8, 0);
    lookup.bits = (1u << std::min(width, 8)) - 1;
    for (std::uint32_t v = 0; v <= lookup.bits; ++v) {
        const std::uint32_t stored = v << lookup.shift;
        lookup.value[v] = ScaleMaskedChannel(stored, mask) << place;
    }
    return lookup;
}

std::uint32_t Look(const ChannelLookup& c, std::uint32_t pixel) {
    return c.value[(pixel >> c.shift) & c.bits];
}

// Returns all the row's pixels or-ed together.
std::uint32_t DecodeMaskedRow(const std::uint8_t* in, std::uint32_t* out, std::int32_t width,
                              bool wide, const std::array<ChannelLookup, 4>& ch) {
    std::uint32_t seen = 0;
    for (std::int32_t x = 0; x < width; ++x) {
        std::uint32_t pixel = std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8);
        if (wide) {
            pixel |= (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[3]} << 24);
            in += 4;
        } else {
            in += 2;
        }
        out[x] = Look(ch[0], pixel) | Look(ch[1], pixel) | Look(ch[2], pixel) | Look(ch[3], pixel);
        seen |= out[x];
    }
    return seen;
}

void DecodeIndexedRow(const std::uint8_t* in, std::uint32_t* out, std::int32_t width, unsigned bits,
                      const BmpPalette& palette) {
    const unsigned perByte = 8 / bits;
    const unsigned low = (1u << bits) - 1;
    for (std::int32_t x = 0; x < width;) {
        const unsigned byte = *in++;
        for (unsigned k = 1; k <= perByte && x < width; ++k, ++x) {
            out[x] = palette[(byte >> (8 - k * bits)) & low];
        }
    }
}

void DecodeBgrRow(const std::uint8_t* in, std::uint32_t* out, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, in += 3) {
        out[x] = kOpaque | (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[1]} << 8) | in[0];
    }
}

void DecodeRows(std::span<const std::uint8_t> file, const BmpLayout& layout,
                const BmpPalette& palette, DecodedBmp& picture) {
    std::array<ChannelLookup, 4> channels;
    if (layout.encoding == BmpEncoding::Masked) {
        constexpr std::array<int, 4> kPlace = {16, 8, 0, 24};  // red, green, blue, alpha
        for (std::size_t i = 0; i < 4; ++i) {
            channels[i] = MakeChannelLookup(layout.masks[i], kPlace[i], i == 3 ? 0xff : 0);
        }
    }
    const auto width = static_cast<std::size_t>(layout.width);
    std::uint32_t seen = 0;
    for (std::int32_t row = 0; row < layout.height; ++row) {
        const std::uint8_t* in =
            file.data() + layout.pixelOffset + static_cast<std::size_t>(row) * layout.stride;
        const std::int32_t y = layout.topDown ? row : layout.height - 1 - row;
        std::uint32_t* out = picture.pixels.data() + static_cast<std::size_t>(y) * width;
        switch (layout.encoding) {
            case BmpEncoding::Indexed:
                DecodeIndexedRow(in, out, layout.width, layout.bitsPerPixel, palette);
                break;
            case BmpEncoding::Bgr24:
                DecodeBgrRow(in, out, layout.width);
                break;
            default:
                seen |= DecodeMaskedRow(in, out, layout.width, layout.bitsPerPixel == 32, channels);
                break;
        }
    }
    // Many writers declare an alpha mask and leave every alpha at zero; such a
    // picture is meant to be seen, so it is shown opaque, as browsers do.
    if (layout.masks[3] != 0 && (seen & kOpaque) == 0) {
        for (std::uint32_t& pixel : picture.pixels) pixel |= kOpaque;
    }
}

// Plays the RLE stream onto `pixels` (width * height, top row first, as the
// caller cleared them). Runs are cut at the end of their row; pixels the
// stream skips keep their value. Refuses a run on a row past the picture or a
// delta that moves past it (RleOutOfBounds), and a stream that stops inside a
// command, or before its end-of-bitmap code while rows remain (Truncated).
BmpProblem DecodeRle(std::span<const std::uint8_t> stream, const BmpLayout& layout,
                     const BmpPalette& palette, std::span<std::uint32_t> pixels) {
    const bool four = layout.encoding == BmpEncoding::Rle4;
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    // Position in stored order: row 0 is the first row the stream fills, the
    // bottom one unless the picture is top-down. Both stay in int64 so that no
    // run of end-of-line codes can wrap them.
    std::int64_t x = 0;
    std::int64_t y = 0;
    const auto at = [&]() {
        const std::int64_t row = layout.topDown ? y : height - 1 - y;
        return pixels.data() + static_cast<std::size_t>(row * width + x);
    };
    std::size_t pos = 0;
    for (;;) {
        if (stream.size() - pos < 2) {
            // Some writers leave out the end-of-bitmap code after the last row.
            const bool complete = y >= height || (y == height - 1 && x == width);
            return complete ? BmpProblem::None : BmpProblem::Truncated;
        }
        const unsigned count = stream[pos];
        const unsigned code = stream[pos + 1];
        pos += 2;
        if (count != 0) {  // `count` pixels of one colour, or of two alternating ones
            if (y >= height) return BmpProblem::RleOutOfBounds;
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, width - x));
            std::uint32_t* out = at();
            if (four) {
                const std::uint32_t colours[2] = {palette[code >> 4], palette[code & 15]};
                for (std::size_t i = 0; i < n; ++i) out[i] = colours[i & 1];
            } else {
                std::fill_n(out, n, palette[code]);
            }
            x += static_cast<std::int64_t>(n);
            continue;
        }
        switch (code) {
            case kEndOfLine:
                x = 0;
                ++y;
                break;
            case kEndOfBitmap:
                return BmpProblem::None;
            case kDelta: {
                if (stream.size() - pos < 2) return BmpProblem::Truncated;
                const std::int64_t right = stream[pos];
                const std::int64_t up = stream[pos + 1];
                pos += 2;
                if (x + right > width || y + up > height) return BmpProblem::RleOutOfBounds;
                x += right;
                y += up;
                break;
            }
            default: {  // `code` pixels stored one by one, padded to a 16-bit boundary
                const std::size_t bytes = four ? (code + 1) / 2 : code;
                if (stream.size() - pos < bytes) return BmpProblem::Truncated;
                if (y >= height) return BmpProblem::RleOutOfBounds;
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(code, width - x));
                const std::uint8_t* in = stream.data() + pos;
                std::uint32_t* out = at();
                for (std::size_t i = 0; i < n; ++i) {
                    const unsigned index =
                        four ? (in[i / 2] >> ((i & 1) != 0 ? 0 : 4)) & 15u : in[i];
                    out[i] = palette[index];
                }
                x += static_cast<std::int64_t>(n);
                pos = std::min(pos + bytes + (bytes & 1), stream.size());
                break;
            }
        }
    }
}

}  // namespace

BmpDecodeResult DecodeBmp(std::span<const std::uint8_t> file, std::size_t maxPixels) {
    BmpLayout layout;
    if (BmpProblem p = ReadBmpLayout(file, maxPixels, layout); p != BmpProblem::None) {
        return {std::nullopt, p};
    }
    const BmpPalette palette = ReadPalette(file, layout);
    DecodedBmp picture;
    picture.width = layout.width;
    picture.height = layout.height;
    // The layout has checked width * height against the cap.
    picture.pixels.resize(static_cast<std::size_t>(layout.width) *
                          static_cast<std::size_t>(layout.height));
    if (layout.encoding == BmpEncoding::Rle8 || layout.encoding == BmpEncoding::Rle4) {
        const BmpProblem p =
            DecodeRle(file.subspan(layout.pixelOffset), layout, palette, picture.pixels);
        if (p != BmpProblem::None) return {std::nullopt, p};
    } else {
        DecodeRows(file, layout, palette, picture);
    }
    return {std::move(picture), BmpProblem::None};
}

std::wstring_view BmpProblemText(BmpProblem problem) {
    switch (problem) {
        case BmpProblem::None:
            return L"";
        case BmpProblem::Empty:
            return L"the file is empty";
        case BmpProblem::NotBmp:
            return L"it is not a bitmap file";
        case BmpProblem::TruncatedHeader:
            return L"the file ends inside its header";
        case BmpProblem::TruncatedColourTable:
            return L"the file ends inside its colour table";
        case BmpProblem::Truncated:
            return L"the file ends before its pixels";
        case BmpProblem::BadHeaderSize:
            return L"its header has a size no bitmap format uses";
        case BmpProblem::BadDimensions:
            return L"its header gives a width or height of zero or less";
        case BmpProblem::BadPlanes:
            return L"its header gives a plane count other than 1";
        case BmpProblem::BadBitCount:
            return L"its number of bits per pixel is not one the viewer reads";
        case BmpProblem::BadCompression:
            return L"its header names an unknown compression";
        case BmpProblem::CompressionMismatch:
            return L"its compression does not fit its number of bits per pixel";
        case BmpProblem::BadMasks:
            return L"its colour bit masks are not valid";
        case BmpProblem::BadColourCount:
            return L"its header gives more colours than a bitmap of its depth can have";
        case BmpProblem::BadPixelOffset:
            return L"its header puts the pixels inside the header";
        case BmpProblem::RleOutOfBounds:
            return L"its compressed pixels run past the edge of the picture";
        case BmpProblem::TooLarge:
            return L"its picture is larger than 64 megapixels";
        case BmpProblem::UnsupportedJpeg:
            return L"it holds a JPEG picture, which the viewer does not show";
        case BmpProblem::UnsupportedPng:
            return L"it holds a PNG picture, which the viewer does not show";
        case BmpProblem::UnsupportedCompression:
            return L"it is compressed in a way the viewer does not decode";
    }
    return L"it cannot be read";
}

}  // namespace glint
