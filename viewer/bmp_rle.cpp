#include "viewer/bmp_rle.h"

#include <algorithm>

namespace glint {

namespace {

// The second byte after a zero count.
constexpr unsigned kEndOfLine = 0;
constexpr unsigned kEndOfBitmap = 1;
constexpr unsigned kDelta = 2;

}  // namespace

BmpProblem DecodeBmpRle(std::span<const std::uint8_t> stream, const BmpLayout& layout,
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

}  // namespace glint
