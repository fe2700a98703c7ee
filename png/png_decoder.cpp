#include "png/png_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "png/png_inflate.h"

namespace glint {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::uint64_t kSignatureAndHeader = 8 + 8 + 13 + 4;
constexpr std::uint32_t kOpaqueBlack = 0xff000000;

std::uint32_t ReadBe32(const std::uint8_t* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
           (std::uint32_t{in[2]} << 8) | in[3];
}

constexpr std::uint32_t Name(const char (&n)[5]) {
    return (std::uint32_t{static_cast<unsigned char>(n[0])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(n[1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(n[2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(n[3])};
}

// The bytes of the spans the check named, one after the other, a buffer at
// a time; the stop flag is looked at before every read.
class PartStream {
public:
    PartStream(ByteSource& file, const std::vector<PngSpan>& parts, const std::atomic<bool>* stop)
        : file_(file), parts_(parts), stop_(stop), buffer_(kBufferBytes) {}

    // Up to `most` bytes (at least one unless the parts end or a read
    // fails), taken.
    std::span<const std::uint8_t> Next(std::uint64_t most) {
        if (pos_ == end_ && !Fill()) return {};
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(most, end_ - pos_));
        const std::span<const std::uint8_t> piece(buffer_.data() + pos_, n);
        pos_ += n;
        return piece;
    }
    // Exactly out.size() bytes, or false.
    bool Take(std::span<std::uint8_t> out) {
        std::size_t at = 0;
        while (at < out.size()) {
            const auto piece = Next(out.size() - at);
            if (piece.empty()) return false;
            std::memcpy(out.data() + at, piece.data(), piece.size());
            at += piece.size();
        }
        return true;
    }
    // Why the bytes ended before they should have.
    PngProblem Why() const {
        if (stopped_) return PngProblem::Stopped;
        if (failed_) return PngProblem::ReadFailed;
        return PngProblem::Truncated;  // the file shrank since it was checked
    }

private:
    bool Fill() {
        if (stop_ && stop_->load(std::memory_order_relaxed)) {
            stopped_ = true;
            return false;
        }
        while (part_ < parts_.size() && inPart_ == parts_[part_].length) {
            ++part_;
            inPart_ = 0;
        }
        if (part_ == parts_.size()) return false;
        const PngSpan& span = parts_[part_];
        const auto want = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer_.size(), span.length - inPart_));
        const auto got = file_.Read(span.offset + inPart_, std::span(buffer_.data(), want));
        if (!got) {
            failed_ = true;
            return false;
        }
        if (*got == 0) return false;
        inPart_ += *got;
        pos_ = 0;
        end_ = *got;
        return true;
    }

    ByteSource& file_;
    const std::vector<PngSpan>& parts_;
    const std::atomic<bool>* stop_;
    std::vector<std::uint8_t> buffer_;
    std::size_t part_ = 0;
    std::uint64_t inPart_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
};

// The data of the run of IDAT chunks, each chunk's CRC checked at its end.
class ImageData final : public InflateInput {
public:
    ImageData(PartStream& parts, std::uint32_t firstLength, std::uint32_t crc)
        : parts_(parts), left_(firstLength), crc_(crc) {}

    std::span<const std::uint8_t> More() override {
        while (left_ == 0) {
            if (ended_ || !NextChunk()) return {};
        }
        const auto piece = parts_.Next(left_);
        if (piece.empty()) {
            problem_ = parts_.Why();
            return {};
        }
        crc_ = PngCrc32(piece, crc_);
        left_ -= static_cast<std::uint32_t>(piece.size());
        return piece;
    }
    // Why the data ended, when it ended for a reason of the file's.
    PngProblem Problem() const { return problem_; }

private:
    bool NextChunk() {
        std::array<std::uint8_t, 12> crcAndHead{};
        if (!parts_.Take(crcAndHead)) {
            problem_ = parts_.Why();
            return false;
        }
        if (ReadBe32(crcAndHead.data()) != crc_) {
            problem_ = PngProblem::BadCrc;
            return false;
        }
        if (ReadBe32(crcAndHead.data() + 8) != Name("IDAT")) {
            ended_ = true;
            return false;
        }
        left_ = ReadBe32(crcAndHead.data() + 4);
        crc_ = PngCrc32(std::span(crcAndHead).subspan(8));
        return true;
    }

    PartStream& parts_;
    std::uint32_t left_;
    std::uint32_t crc_;
    bool ended_ = false;
    PngProblem problem_ = PngProblem::None;
};

// One pass of the picture's rows: the whole picture, or one of Adam7's seven.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::vector<Pass> PassesOf(const PngLayout& layout) {
    std::vector<Pass> passes;
    if (!layout.interlaced) {
        passes.push_back({0, 0, 1, 1, layout.width, layout.height});
        return passes;
    }
    constexpr std::array<std::array<std::uint32_t, 4>, 7> kAdam7 = {{
        {0, 0, 8, 8},
        {4, 0, 8, 8},
        {0, 4, 4, 8},
        {2, 0, 4, 4},
        {0, 2, 2, 4},
        {1, 0, 2, 2},
        {0, 1, 1, 2},
    }};
    for (const auto& a : kAdam7) {
        Pass p{a[0], a[1], a[2], a[3]};
        p.width = layout.width > p.x0 ? (layout.width - p.x0 + p.dx - 1) / p.dx : 0;
        p.height = layout.height > p.y0 ? (layout.height - p.y0 + p.dy - 1) / p.dy : 0;
        // A pass without pixels has no rows in the data, not even filter bytes.
        if (p.width != 0 && p.height != 0) passes.push_back(p);
    }
    return passes;
}

std::uint8_t Paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    // |p - a|, |p - b| and |p - c| for p = a + b - c.
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes a row's filter in place against the row before it (zeros above the
// first row of a pass), `Bpp` bytes a pixel (at least one): the left and
// corner bytes are kept in locals, not read back from the row just written.
template <std::size_t Bpp, int Type>
void UnfilterPixels(std::uint8_t* row, const std::uint8_t* above, std::size_t n) {
    std::uint8_t a[Bpp] = {};  // left
    std::uint8_t c[Bpp] = {};  // above left
    for (std::size_t i = 0; i + Bpp <= n; i += Bpp) {
        for (std::size_t k = 0; k < Bpp; ++k) {
            const std::uint8_t b = above[i + k];
            std::uint8_t v = row[i + k];
            if constexpr (Type == 1) {
                v = static_cast<std::uint8_t>(v + a[k]);
            } else if constexpr (Type == 3) {
                v = static_cast<std::uint8_t>(v + ((unsigned{a[k]} + b) >> 1));
            } else {
                v = static_cast<std::uint8_t>(v + Paeth(a[k], b, c[k]));
            }
            row[i + k] = v;
            a[k] = v;
            c[k] = b;
        }
    }
}

template <std::size_t Bpp>
void UnfilterPixels(std::uint8_t type, std::uint8_t* row, const std::uint8_t* above,
                    std::size_t n) {
    if (type == 1) {
        UnfilterPixels<Bpp, 1>(row, above, n);
    } else if (type == 3) {
        UnfilterPixels<Bpp, 3>(row, above, n);
    } else {
        UnfilterPixels<Bpp, 4>(row, above, n);
    }
}

// Undoes a row's filter in place; false for a filter type the format does
// not have.
bool Unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* above, std::size_t n,
              std::size_t bpp) {
    switch (type) {
        case 0:
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
            return true;
        case 1:
        case 3:
        case 4:
            // Rows of packed pixels below 8 bits take a byte as their pixel;
            // any row's length is a whole number of pixels otherwise.
            switch (bpp) {
                case 1:
                    UnfilterPixels<1>(type, row, above, n);
                    break;
                case 2:
                    UnfilterPixels<2>(type, row, above, n);
                    break;
                case 3:
                    UnfilterPixels<3>(type, row, above, n);
                    break;
                case 4:
                    UnfilterPixels<4>(type, row, above, n);
                    break;
                case 6:
                    UnfilterPixels<6>(type, row, above, n);
                    break;
                default:
                    UnfilterPixels<8>(type, row, above, n);
                    break;
            }
            return true;
        default:
            return false;
    }
}

// How a row of samples becomes pixels: the palette, or the one colour that
// the transparency chunk makes transparent.
struct Colours {
    std::array<std::uint32_t, 256> palette{};
    bool hasKey = false;
    std::array<std::uint16_t, 3> key{};  // grey, or red, green, blue, at the file's depth
};

std::uint16_t Sample16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::size_t ChannelsOf(std::uint8_t colourType) {
    switch (colourType) {
        case kPngRgb:
            return 3;
        case kPngGreyAlpha:
            return 2;
        case kPngRgba:
            return 4;
        default:
            return 1;
    }
}

// Pixels first .. first + width - 1 of the unfiltered row `row`.
void ToPixels(const PngLayout& layout, const Colours& colours, const std::uint8_t* row,
              std::uint32_t first, std::uint32_t width, std::uint32_t* out) {
    const unsigned depth = layout.bitDepth;
    const bool wide = depth == 16;
    const std::size_t step = wide ? 2 : 1;
    // Whole bytes from `in` on, but for depths below 8, whose pixels are
    // found by their bit from the row's start.
    const std::uint8_t* in =
        depth < 8 ? row : row + std::size_t{first} * ChannelsOf(layout.colourType) * step;
    switch (layout.colourType) {
        case kPngGrey:
        case kPngIndexed:
            for (std::uint32_t x = 0; x < width; ++x) {
                unsigned v = 0;
                if (depth < 8) {
                    const std::size_t bit = (std::size_t{first} + x) * depth;
                    v = (in[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
                } else {
                    v = wide ? Sample16(in + 2 * x) : in[x];
                }
                if (layout.colourType == kPngIndexed) {
                    out[x] = colours.palette[v];
                    continue;
                }
                const unsigned grey = depth < 8 ? v * 255 / ((1u << depth) - 1) : wide ? v >> 8 : v;
                const unsigned alpha = colours.hasKey && v == colours.key[0] ? 0u : 255u;
                out[x] = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
            }
            return;
        case kPngRgb:
            if (!wide && !colours.hasKey) {  // a capture's pixels
                for (std::uint32_t x = 0; x < width; ++x, in += 3) {
                    out[x] = 0xff000000u | (std::uint32_t{in[0]} << 16) |
                             (std::uint32_t{in[1]} << 8) | in[2];
                }
                return;
            }
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = in + std::size_t{x} * 3 * step;
                unsigned c[3];
                for (int k = 0; k < 3; ++k) c[k] = wide ? Sample16(p + 2 * k) : p[k];
                const bool keyed = colours.hasKey && c[0] == colours.key[0] &&
                                   c[1] == colours.key[1] && c[2] == colours.key[2];
                const unsigned shift = wide ? 8 : 0;
                out[x] = (keyed ? 0u : 0xff000000u) | ((c[0] >> shift) << 16) |
                         ((c[1] >> shift) << 8) | (c[2] >> shift);
            }
            return;
        case kPngGreyAlpha:
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = in + std::size_t{x} * 2 * step;
                const unsigned grey = p[0];
                const unsigned alpha = p[step];
                out[x] = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
            }
            return;
        default:  // kPngRgba
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = in + std::size_t{x} * 4 * step;
                out[x] = (std::uint32_t{p[3 * step]} << 24) | (std::uint32_t{p[0]} << 16) |
                         (std::uint32_t{p[step]} << 8) | p[2 * step];
            }
            return;
    }
}

// The inflated bytes cut into rows, each unfiltered, turned into pixels and
// handed on (or, interlaced, placed into the whole picture).
class Rows final : public InflateOutput {
public:
    Rows(const PngLayout& layout, const Colours& colours, PngRowSink& sink,
         const std::atomic<bool>* stop)
        : layout_(layout), colours_(colours), sink_(sink), stop_(stop), passes_(PassesOf(layout)) {
        const std::size_t bits = ChannelsOf(layout.colourType) * layout.bitDepth;
        bpp_ = std::max<std::size_t>(1, bits / 8);
        bitsPerPixel_ = bits;
        std::size_t widest = 0;
        for (const Pass& p : passes_) widest = std::max(widest, RowBytes(p));
        row_.resize(widest + 1);
        above_.resize(widest);
        parts_ = !layout.interlaced && sink.TakesRowParts() && layout.width > kPngRowPartPixels;
        pixels_.resize(parts_ ? kPngRowPartPixels : layout.width);
        if (layout.interlaced) frame_.resize(std::size_t{layout.width} * layout.height);
        StartPass();
    }

    bool Bytes(std::span<const std::uint8_t> bytes) override {
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (pass_ == passes_.size()) return false;  // more than the picture: enough
            const std::size_t n = std::min(bytes.size() - i, rowSize_ - filled_);
            std::memcpy(row_.data() + filled_, bytes.data() + i, n);
            filled_ += n;
            i += n;
            if (filled_ == rowSize_ && !FinishRow()) return false;
        }
        return true;
    }

    bool Complete() const { return pass_ == passes_.size(); }
    PngProblem Problem() const { return problem_; }

private:
    std::size_t RowBytes(const Pass& p) const {
        return (std::size_t{p.width} * bitsPerPixel_ + 7) / 8;
    }

    void StartPass() {
        filled_ = 0;
        y_ = 0;
        if (pass_ == passes_.size()) return;
        rowSize_ = RowBytes(passes_[pass_]) + 1;
        std::fill(above_.begin(), above_.end(), std::uint8_t{0});
    }

    bool FinishRow() {
        const Pass& p = passes_[pass_];
        const std::size_t n = rowSize_ - 1;
        if (!Unfilter(row_[0], row_.data() + 1, above_.data(), n, bpp_)) {
            problem_ = PngProblem::BadFilter;
            return false;
        }
        if (stop_ && stop_->load(std::memory_order_relaxed)) {
            problem_ = PngProblem::Stopped;
            return false;
        }
        const std::uint32_t y = p.y0 + y_ * p.dy;
        if (layout_.interlaced) {
            ToPixels(layout_, colours_, row_.data() + 1, 0, p.width, pixels_.data());
            std::uint32_t* line = frame_.data() + std::size_t{y} * layout_.width;
            for (std::uint32_t x = 0; x < p.width; ++x) line[p.x0 + x * p.dx] = pixels_[x];
        } else if (!GiveRow(static_cast<std::int32_t>(y))) {
            problem_ = PngProblem::Stopped;
            return false;
        }
        std::memcpy(above_.data(), row_.data() + 1, n);
        filled_ = 0;
        if (++y_ < p.height) return true;
        ++pass_;
        StartPass();
        if (Complete() && layout_.interlaced) return GiveFrame();
        return true;
    }

    // The unfiltered row as pixels: whole, or in parts of kPngRowPartPixels
    // to a sink that takes them.
    bool GiveRow(std::int32_t y) {
        const std::uint32_t width = layout_.width;
        if (!parts_) {
            ToPixels(layout_, colours_, row_.data() + 1, 0, width, pixels_.data());
            return sink_.Row(y, pixels_.data());
        }
        for (std::uint32_t x = 0; x < width; x += kPngRowPartPixels) {
            const std::uint32_t count = std::min<std::uint32_t>(kPngRowPartPixels, width - x);
            ToPixels(layout_, colours_, row_.data() + 1, x, count, pixels_.data());
            if (!sink_.RowPart(y, static_cast<std::int32_t>(x), static_cast<std::int32_t>(count),
                               pixels_.data())) {
                return false;
            }
        }
        return true;
    }

    bool GiveFrame() {
        for (std::uint32_t y = 0; y < layout_.height; ++y) {
            if (!sink_.Row(static_cast<std::int32_t>(y),
                           frame_.data() + std::size_t{y} * layout_.width)) {
                problem_ = PngProblem::Stopped;
                pass_ = 0;  // not complete
                return false;
            }
        }
        std::vector<std::uint32_t>().swap(frame_);
        return true;
    }

    const PngLayout& layout_;
    const Colours& colours_;
    PngRowSink& sink_;
    const std::atomic<bool>* stop_;
    std::vector<Pass> passes_;
    std::size_t bpp_ = 1;
    std::size_t bitsPerPixel_ = 8;
    bool parts_ = false;
    std::size_t pass_ = 0;
    std::uint32_t y_ = 0;
    std::size_t rowSize_ = 0;
    std::size_t filled_ = 0;
    std::vector<std::uint8_t> row_;  // the filter byte, then the row
    std::vector<std::uint8_t> above_;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint32_t> frame_;
    PngProblem problem_ = PngProblem::None;
};

// The palette and transparency chunks, up to the first IDAT's header.
PngProblem ReadSideChunks(PartStream& parts, const PngLayout& layout, Colours& colours,
                          std::uint32_t& idatLength, std::uint32_t& crc) {
    colours.palette.fill(kOpaqueBlack);
    std::vector<std::uint8_t> data;
    for (;;) {
        std::array<std::uint8_t, 8> head{};
        if (!parts.Take(head)) return parts.Why();
        const std::uint32_t length = ReadBe32(head.data());
        const std::uint32_t name = ReadBe32(head.data() + 4);
        if (name == Name("IDAT")) {
            idatLength = length;
            crc = PngCrc32(std::span(head).subspan(4));
            return PngProblem::None;
        }
        // The check let only a palette or a transparency chunk come here.
        if ((name != Name("PLTE") && name != Name("tRNS")) || length > 768) {
            return PngProblem::BadCrc;
        }
        data.resize(length + 4);
        if (!parts.Take(data)) return parts.Why();
        if (PngCrc32(std::span(data).first(length), PngCrc32(std::span(head).subspan(4))) !=
            ReadBe32(data.data() + length)) {
            return PngProblem::BadCrc;
        }
        if (name == Name("PLTE")) {
            for (std::size_t i = 0; i < length / 3 && i < 256; ++i) {
                colours.palette[i] = kOpaqueBlack | (std::uint32_t{data[3 * i]} << 16) |
                                     (std::uint32_t{data[3 * i + 1]} << 8) | data[3 * i + 2];
            }
        } else if (layout.colourType == kPngIndexed) {
            for (std::size_t i = 0; i < length && i < 256; ++i) {
                colours.palette[i] =
                    (colours.palette[i] & 0x00ffffff) | (std::uint32_t{data[i]} << 24);
            }
        } else if (length >= 2) {
            // Below 16 bits only the low bits of the stored colour count.
            const auto mask = static_cast<std::uint16_t>(
                layout.bitDepth == 16 ? 0xffff : (1u << layout.bitDepth) - 1);
            colours.hasKey = true;
            for (std::size_t k = 0; k < 3 && 2 * k + 1 < length; ++k) {
                colours.key[k] = static_cast<std::uint16_t>(Sample16(data.data() + 2 * k) & mask);
            }
        }
    }
}

}  // namespace

PngProblem DecodePngRows(ByteSource& file, const PngLayout& layout, PngRowSink& sink,
                         const std::atomic<bool>* stop) {
    if (layout.interlaced && std::uint64_t{layout.width} * layout.height > kMaxInterlacedPixels) {
        return PngProblem::InterlacedTooLarge;
    }
    PartStream parts(file, layout.decoderParts, stop);
    std::array<std::uint8_t, kSignatureAndHeader> header{};
    if (!parts.Take(header)) return parts.Why();
    Colours colours;
    std::uint32_t idatLength = 0;
    std::uint32_t crc = 0;
    if (PngProblem p = ReadSideChunks(parts, layout, colours, idatLength, crc);
        p != PngProblem::None) {
        return p;
    }
    ImageData data(parts, idatLength, crc);
    Rows rows(layout, colours, sink, stop);
    const InflateResult result = InflateZlib(data, rows);
    if (rows.Problem() != PngProblem::None) return rows.Problem();
    if (data.Problem() != PngProblem::None) return data.Problem();
    // Rows complete and the stream cut or followed by more: the picture is
    // all there, and what follows it is not read.
    if (rows.Complete() && (result == InflateResult::Done || result == InflateResult::Enough ||
                            result == InflateResult::Ended)) {
        return PngProblem::None;
    }
    if (result == InflateResult::Done || result == InflateResult::Ended) {
        return PngProblem::MissingPixels;
    }
    return PngProblem::BadCompressedData;
}

}  // namespace glint
