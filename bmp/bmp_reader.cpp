#include "bmp/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>

namespace glint {

namespace {

constexpr std::uint32_t kOpaque = 0xff000000;

// RLE escapes: the second byte after a zero count.
constexpr unsigned kEndOfLine = 0;
constexpr unsigned kEndOfBitmap = 1;
constexpr unsigned kDelta = 2;

// Bytes read from the file at a time, besides one row that is longer.
constexpr std::size_t kChunkBytes = 256 * 1024;

using Palette = std::array<std::uint32_t, 256>;

// Every index a byte can hold has a colour, so no pixel needs a bounds check:
// the entries past the file's table are opaque black.
Palette ReadPalette(std::span<const std::uint8_t> head, const BmpLayout& layout) {
    Palette palette;
    palette.fill(kOpaque);
    for (std::size_t i = 0; i < layout.colourCount; ++i) {
        const std::size_t at = layout.colourTableAt + i * layout.colourEntrySize;
        palette[i] = kOpaque | (std::uint32_t{head[at + 2]} << 16) |
                     (std::uint32_t{head[at + 1]} << 8) | head[at];
    }
    return palette;
}

// Reads until `out` is full or the file ends; how many bytes came, or nothing
// when reading failed.
std::optional<std::size_t> ReadFully(ByteSource& file, std::uint64_t offset,
                                     std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::optional<std::size_t> got = file.Read(offset + done, out.subspan(done));
        if (!got) return std::nullopt;
        if (*got == 0) break;
        done += *got;
    }
    return done;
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

// 32 bits a pixel as blue, green, red and a fourth byte that is alpha or
// nothing: the channels are in place already, as the lookups would put them.
std::uint32_t DecodeBgraRow(const std::uint8_t* in, std::uint32_t* out, std::int32_t width,
                            std::uint32_t fill) {
    std::uint32_t seen = 0;
    for (std::int32_t x = 0; x < width; ++x, in += 4) {
        const std::uint32_t pixel = (std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 |
                                     std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24) |
                                    fill;
        out[x] = pixel;
        seen |= pixel;
    }
    return seen;
}

void DecodeIndexedRow(const std::uint8_t* in, std::uint32_t* out, std::int32_t width, unsigned bits,
                      const Palette& palette) {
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

// The picture row of a row in stored order: the bottom one first unless the
// picture is top-down.
std::int32_t PictureRow(const BmpLayout& layout, std::int64_t stored, std::int64_t count) {
    return static_cast<std::int32_t>(layout.topDown ? stored : layout.height - stored - count);
}

BmpProblem DecodeUncompressed(ByteSource& file, const BmpHeader& header, BmpRowSink& sink,
                              bool& alphaUnset) {
    const BmpLayout& layout = header.layout;
    std::array<ChannelLookup, 4> channels;
    // The common 32-bit layouts need no lookups: the fourth byte is alpha,
    // or nothing and made opaque.
    bool bgra = false;
    std::uint32_t fill = 0;
    if (layout.encoding == BmpEncoding::Masked) {
        constexpr std::array<int, 4> kPlace = {16, 8, 0, 24};  // red, green, blue, alpha
        for (std::size_t i = 0; i < 4; ++i) {
            channels[i] = MakeChannelLookup(layout.masks[i], kPlace[i], i == 3 ? 0xff : 0);
        }
        const auto& m = layout.masks;
        bgra = layout.bitsPerPixel == 32 && m[0] == 0xff0000 && m[1] == 0xff00 && m[2] == 0xff &&
               (m[3] == 0 || m[3] == kOpaque);
        fill = m[3] == 0 ? kOpaque : 0;
    }
    const auto width = static_cast<std::size_t>(layout.width);
    const std::uint64_t rowBytes =
        (std::uint64_t{static_cast<std::uint32_t>(layout.width)} * layout.bitsPerPixel + 7) / 8;
    std::uint32_t seen = 0;
    const auto decode = [&](const std::uint8_t* in, std::uint32_t* out, std::int32_t count) {
        switch (layout.encoding) {
            case BmpEncoding::Indexed:
                DecodeIndexedRow(in, out, count, layout.bitsPerPixel, header.palette);
                break;
            case BmpEncoding::Bgr24:
                DecodeBgrRow(in, out, count);
                break;
            default:
                seen |= bgra ? DecodeBgraRow(in, out, count, fill)
                             : DecodeMaskedRow(in, out, count, layout.bitsPerPixel == 32, channels);
                break;
        }
    };
    if (sink.TakesRowParts() && layout.width > kBmpRowPartPixels) {
        // Whole bytes a part, at any depth: the parts' width is a multiple of 8.
        const std::size_t partBytes = kBmpRowPartPixels / 8 * layout.bitsPerPixel;
        std::vector<std::uint8_t> bytes(partBytes);
        std::vector<std::uint32_t> part(kBmpRowPartPixels);
        for (std::int64_t stored = 0; stored < layout.height; ++stored) {
            const std::int32_t y = PictureRow(layout, stored, 1);
            for (std::int32_t x = 0; x < layout.width; x += kBmpRowPartPixels) {
                const std::int32_t count = std::min(kBmpRowPartPixels, layout.width - x);
                const auto wanted = static_cast<std::size_t>(
                    (std::uint64_t{static_cast<std::uint32_t>(count)} * layout.bitsPerPixel + 7) /
                    8);
                const std::uint64_t at =
                    layout.pixelOffset + static_cast<std::uint64_t>(stored) * layout.stride +
                    std::uint64_t{static_cast<std::uint32_t>(x)} / 8 * layout.bitsPerPixel;
                const auto got = ReadFully(file, at, std::span(bytes.data(), wanted));
                if (!got) return BmpProblem::ReadFailed;
                if (*got < wanted) return BmpProblem::Truncated;
                decode(bytes.data(), part.data(), count);
                if (!sink.RowPart(y, x, count, part.data())) return BmpProblem::Stopped;
            }
        }
        alphaUnset = layout.masks[3] != 0 && (seen & kOpaque) == 0;
        return BmpProblem::None;
    }
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, kChunkBytes / layout.stride);
    std::vector<std::uint8_t> chunk(rowsPerChunk * layout.stride);
    std::vector<std::uint32_t> row(width);
    for (std::int64_t first = 0; first < layout.height;) {
        const std::int64_t rows =
            std::min<std::int64_t>(static_cast<std::int64_t>(rowsPerChunk), layout.height - first);
        // The last row's padding is often left off; nothing of it is read.
        const std::uint64_t wanted =
            static_cast<std::uint64_t>(rows - 1) * layout.stride + rowBytes;
        const std::uint64_t at =
            layout.pixelOffset + static_cast<std::uint64_t>(first) * layout.stride;
        const auto got =
            ReadFully(file, at, std::span(chunk.data(), static_cast<std::size_t>(wanted)));
        if (!got) return BmpProblem::ReadFailed;
        if (*got < wanted) return BmpProblem::Truncated;  // shorter than when it was opened
        for (std::int64_t k = 0; k < rows; ++k) {
            decode(chunk.data() + static_cast<std::size_t>(k) * layout.stride, row.data(),
                   layout.width);
            if (!sink.Rows(PictureRow(layout, first + k, 1), 1, row.data()))
                return BmpProblem::Stopped;
        }
        first += rows;
    }
    // Many writers declare an alpha mask and leave every alpha at zero; such a
    // picture is meant to be seen, so it is shown opaque, as browsers do.
    alphaUnset = layout.masks[3] != 0 && (seen & kOpaque) == 0;
    return BmpProblem::None;
}

// The RLE stream, read from the file a chunk at a time.
class StreamReader {
public:
    StreamReader(ByteSource& file, std::uint64_t from)
        : file_(file), next_(from), buffer_(64 * 1024) {}

    // Whether `count` bytes (at most 1 KB) are there to take; false when the
    // file ends first or reading failed.
    bool Have(std::size_t count) {
        while (end_ - pos_ < count && !ended_) {
            std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
            end_ -= pos_;
            pos_ = 0;
            const auto got = file_.Read(next_, std::span(buffer_).subspan(end_));
            if (!got) failed_ = true;
            if (!got || *got == 0) ended_ = true;
            next_ += got.value_or(0);
            end_ += got.value_or(0);
        }
        return end_ - pos_ >= count;
    }
    const std::uint8_t* Take(std::size_t count) {
        const std::uint8_t* at = buffer_.data() + pos_;
        pos_ += count;
        return at;
    }
    bool Failed() const { return failed_; }
    BmpProblem Short() const { return failed_ ? BmpProblem::ReadFailed : BmpProblem::Truncated; }

private:
    ByteSource& file_;
    std::uint64_t next_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// The row the RLE stream is filling, handed on whole when the stream leaves
// it, with the rows it skips handed on as one run of transparent rows. To a
// receiver that takes rows in parts, a row wider than kBmpRowPartPixels is
// held only as a window of that many pixels from where the stream writes,
// handed on as the stream moves right past it (the stream never writes left
// of where it has been in a row), the rest as parts of transparent pixels.
class RleRows {
public:
    RleRows(const BmpLayout& layout, BmpRowSink& sink)
        : layout_(layout),
          sink_(sink),
          parts_(sink.TakesRowParts() && layout.width > kBmpRowPartPixels),
          row_(static_cast<std::size_t>(parts_ ? kBmpRowPartPixels : layout.width), 0) {}
    // Where `n` pixels (at most 255) from x on go in stored row y; null when
    // the receiver stopped.
    std::uint32_t* At(std::int64_t y, std::int64_t x, std::size_t n) {
        if (!parts_) return row_.data() + x;
        if (x + static_cast<std::int64_t>(n) > start_ + kBmpRowPartPixels && !HandOnTo(y, x)) {
            return nullptr;
        }
        return row_.data() + (x - start_);
    }
    // Leaves stored row `y` for row `y + by`: hands on `y` and the rows
    // between. False when the receiver stopped.
    bool Leave(std::int64_t y, std::int64_t by) {
        if (y >= layout_.height) return true;
        const std::int64_t skipped = std::min<std::int64_t>(y + by, layout_.height) - (y + 1);
        if (parts_) {
            if (!HandOnTo(y, layout_.width)) return false;
            start_ = 0;
            for (std::int64_t k = 1; k <= skipped; ++k) {
                if (!HandOnTo(y + k, layout_.width)) return false;
                start_ = 0;
            }
            return true;
        }
        if (!sink_.Rows(PictureRow(layout_, y, 1), 1, row_.data())) return false;
        std::fill(row_.begin(), row_.end(), 0u);
        if (skipped <= 0) return true;
        return sink_.Rows(PictureRow(layout_, y + 1, skipped), static_cast<std::int32_t>(skipped),
                          row_.data());
    }
    // The stream has ended in row `y`: that row and all after it.
    bool Finish(std::int64_t y) { return Leave(y, layout_.height); }

private:
    // Hands on stored row y's pixels from the window's start up to x: the
    // window, then transparent parts; the window then starts at x, empty.
    bool HandOnTo(std::int64_t y, std::int64_t x) {
        const std::int32_t picture = PictureRow(layout_, y, 1);
        while (start_ < x) {
            const auto count =
                static_cast<std::int32_t>(std::min<std::int64_t>(x - start_, kBmpRowPartPixels));
            if (!sink_.RowPart(picture, static_cast<std::int32_t>(start_), count, row_.data())) {
                return false;
            }
            std::fill(row_.begin(), row_.end(), 0u);
            start_ += count;
        }
        return true;
    }

    const BmpLayout& layout_;
    BmpRowSink& sink_;
    bool parts_;
    std::vector<std::uint32_t> row_;
    std::int64_t start_ = 0;  // the stored row's column the window starts at
};

BmpProblem DecodeRle(ByteSource& file, const BmpHeader& header, BmpRowSink& sink) {
    const BmpLayout& layout = header.layout;
    const Palette& palette = header.palette;
    const bool four = layout.encoding == BmpEncoding::Rle4;
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    StreamReader stream(file, layout.pixelOffset);
    RleRows rows(layout, sink);
    // Position in stored order: row 0 is the first row the stream fills.
    // Both stay in int64 so that no run of end-of-line codes can wrap them.
    std::int64_t x = 0;
    std::int64_t y = 0;
    const auto stopped = [&](bool going) { return going ? BmpProblem::None : BmpProblem::Stopped; };
    for (;;) {
        if (!stream.Have(2)) {
            if (stream.Failed()) return BmpProblem::ReadFailed;
            // Some writers leave out the end-of-bitmap code after the last row.
            const bool complete = y >= height || (y == height - 1 && x == width);
            return complete ? stopped(rows.Finish(y)) : BmpProblem::Truncated;
        }
        const std::uint8_t* command = stream.Take(2);
        const unsigned count = command[0];
        const unsigned code = command[1];
        if (count != 0) {  // `count` pixels of one colour, or of two alternating ones
            if (y >= height) return BmpProblem::RleOutOfBounds;
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, width - x));
            std::uint32_t* out = rows.At(y, x, n);
            if (!out) return BmpProblem::Stopped;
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
                if (!rows.Leave(y, 1)) return BmpProblem::Stopped;
                x = 0;
                ++y;
                break;
            case kEndOfBitmap:
                return stopped(rows.Finish(y));
            case kDelta: {
                if (!stream.Have(2)) return stream.Short();
                const std::uint8_t* move = stream.Take(2);
                const std::int64_t right = move[0];
                const std::int64_t up = move[1];
                if (x + right > width || y + up > height) return BmpProblem::RleOutOfBounds;
                if (up > 0 && !rows.Leave(y, up)) return BmpProblem::Stopped;
                x += right;
                y += up;
                break;
            }
            default: {  // `code` pixels stored one by one, padded to a 16-bit boundary
                const std::size_t bytes = four ? (code + 1) / 2 : code;
                if (!stream.Have(bytes)) return stream.Short();
                if (y >= height) return BmpProblem::RleOutOfBounds;
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(code, width - x));
                const std::uint8_t* in = stream.Take(bytes);
                std::uint32_t* out = rows.At(y, x, n);
                if (!out) return BmpProblem::Stopped;
                for (std::size_t i = 0; i < n; ++i) {
                    const unsigned index =
                        four ? (in[i / 2] >> ((i & 1) != 0 ? 0 : 4)) & 15u : in[i];
                    out[i] = palette[index];
                }
                x += static_cast<std::int64_t>(n);
                // The padding byte may be missing at the very end.
                if ((bytes & 1) != 0 && stream.Have(1)) stream.Take(1);
                if (stream.Failed()) return BmpProblem::ReadFailed;
                break;
            }
        }
    }
}

// Keeps every row, for a picture wanted whole.
class WholePicture final : public BmpRowSink {
public:
    explicit WholePicture(DecodedBmp& picture) : picture_(picture) {}
    bool Rows(std::int32_t top, std::int32_t count, const std::uint32_t* row) override {
        const auto width = static_cast<std::size_t>(picture_.width);
        for (std::int32_t k = 0; k < count; ++k) {
            std::copy_n(row, width,
                        picture_.pixels.begin() +
                            static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top + k) * width));
        }
        return true;
    }

private:
    DecodedBmp& picture_;
};

}  // namespace

BmpProblem ReadBmpHeader(ByteSource& file, std::size_t maxPixels, BmpHeader& header) {
    header = BmpHeader{};
    std::array<std::uint8_t, kBmpHeadBytes> head{};
    const std::uint64_t size = file.Size();
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, kBmpHeadBytes));
    const auto got = ReadFully(file, 0, std::span(head.data(), wanted));
    if (!got) return BmpProblem::ReadFailed;
    // A file that shrank since it was opened is as long as what came.
    const std::uint64_t length = *got < wanted ? *got : size;
    const std::span<const std::uint8_t> bytes(head.data(), *got);
    if (BmpProblem p = ReadBmpLayout(bytes, length, maxPixels, header.layout);
        p != BmpProblem::None) {
        return p;
    }
    header.palette = ReadPalette(bytes, header.layout);
    return BmpProblem::None;
}

BmpProblem DecodeBmpRows(ByteSource& file, const BmpHeader& header, BmpRowSink& sink,
                         bool& alphaUnset) {
    alphaUnset = false;
    const BmpEncoding encoding = header.layout.encoding;
    if (encoding == BmpEncoding::Rle8 || encoding == BmpEncoding::Rle4) {
        return DecodeRle(file, header, sink);
    }
    return DecodeUncompressed(file, header, sink, alphaUnset);
}

BmpDecodeResult DecodeBmp(std::span<const std::uint8_t> file, std::size_t maxPixels) {
    MemorySource source(file);
    BmpHeader header;
    if (BmpProblem p = ReadBmpHeader(source, maxPixels, header); p != BmpProblem::None) {
        return {std::nullopt, p};
    }
    DecodedBmp picture;
    picture.width = header.layout.width;
    picture.height = header.layout.height;
    // The layout has checked width * height against the cap.
    picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                          static_cast<std::size_t>(picture.height));
    WholePicture whole(picture);
    bool alphaUnset = false;
    if (BmpProblem p = DecodeBmpRows(source, header, whole, alphaUnset); p != BmpProblem::None) {
        return {std::nullopt, p};
    }
    if (alphaUnset) {
        for (std::uint32_t& pixel : picture.pixels) pixel |= kOpaque;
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
        case BmpProblem::NoColourTable:
            return L"its pixels start right after its header, leaving no room for its colour table";
        case BmpProblem::ReadFailed:
            return L"the file could not be read";
        case BmpProblem::Stopped:
            return L"its loading was stopped";
    }
    return L"it cannot be read";
}

}  // namespace glint
