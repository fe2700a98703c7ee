/*
 * Builds PNG bytes from the inside out: rows with their filter bytes go into a zlib stream, the
 * stream into an IDAT chunk, and File sets the chunks behind the signature. UniformFile takes
 * another path: RunStream writes compressed data straight from a short pattern, so the picture's
 * rows are never held in memory, and that stream replaces the stub IDAT of a one-byte File.
 * RunStream keeps a bit buffer and a running checksum between calls, so Add must follow stream
 * order and Finish comes once, last. Sizes, colour types and row data are not checked against each
 * other.
 */
#include "tests/support/made_up_png.h"

#include <algorithm>

namespace glint::made_up_png {

void AppendBe32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t Crc(std::span<const std::uint8_t> nameAndData) {
    std::uint32_t crc = 0xffffffff;
    for (std::uint8_t byte : nameAndData) {
        crc ^= byte;
        // 0u - (crc & 1) is all ones when the low bit is set and zero when not, so the polynomial
        // is xored in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

Bytes Signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }

Bytes Chunk(std::string_view name, std::span<const std::uint8_t> data) {
    Bytes out;
    // The length counts the data alone, while the CRC below covers the name as well.
    AppendBe32(out, static_cast<std::uint32_t>(data.size()));
    Bytes named(name.begin(), name.end());
    named.insert(named.end(), data.begin(), data.end());
    out.insert(out.end(), named.begin(), named.end());
    AppendBe32(out, Crc(named));
    return out;
}

Bytes HeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                 std::uint8_t colourType, std::uint8_t interlace) {
    Bytes data;
    AppendBe32(data, width);
    AppendBe32(data, height);
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    data.insert(data.end(), {bitDepth, colourType, 0, 0, interlace});
    return data;
}

Bytes ZlibStored(std::span<const std::uint8_t> raw) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    // The test comes last so that empty input still gets one final block, of length 0. A stored
    // block's length has 16 bits: 70,000 bytes become a block of 65,535 with flag 0, then one of
    // 4,465 with flag 1.
    do {
        const std::size_t count = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + count == raw.size();
        // The low bit marks the final block and the two type bits above it are 0 for stored; the
        // other five are padding, as the length starts on a byte boundary.
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(count));
        out.push_back(static_cast<std::uint8_t>(count >> 8));
        // The length again with its bits inverted, low byte first, which an inflater compares with
        // the length.
        out.push_back(static_cast<std::uint8_t>(~count));
        out.push_back(static_cast<std::uint8_t>(~count >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        // Reduced at every byte, so neither sum can overflow 32 bits.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    AppendBe32(out, (b << 16) | a);
    return out;
}

// Reads width * height entries without checking that `pixels` holds them; the top byte of each is
// dropped.
Bytes RgbRows(std::int32_t width, std::int32_t height, std::span<const std::uint32_t> pixels) {
    Bytes rows;
    for (std::int32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            rows.insert(rows.end(),
                        {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                         static_cast<std::uint8_t>(p)});
        }
    }
    return rows;
}

Bytes IndexRows(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> indices) {
    Bytes rows;
    for (std::int32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        const auto from = indices.begin() + static_cast<std::ptrdiff_t>(y * width);
        rows.insert(rows.end(), from, from + width);
    }
    return rows;
}

Bytes File(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
           std::uint8_t colourType, std::span<const std::uint8_t> rows,
           std::span<const std::uint32_t> palette) {
    Bytes out = Signature();
    const Bytes ihdr = Chunk("IHDR", HeaderData(width, height, bitDepth, colourType));
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    // PNG wants the palette after IHDR and before the first IDAT. It is written for whatever
    // colour type the caller gave.
    if (!palette.empty()) {
        Bytes colours;
        for (std::uint32_t c : palette) {
            colours.insert(colours.end(),
                           {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                            static_cast<std::uint8_t>(c)});
        }
        const Bytes plte = Chunk("PLTE", colours);
        out.insert(out.end(), plte.begin(), plte.end());
    }
    const Bytes idat = Chunk("IDAT", ZlibStored(rows));
    out.insert(out.end(), idat.begin(), idat.end());
    const Bytes iend = Chunk("IEND", {});
    out.insert(out.end(), iend.begin(), iend.end());
    return out;
}

namespace {

// A zlib stream of one block of fixed codes: a repeated pattern is written
// once as literals, then as copies from its own length back.
class RunStream {
public:
    // A zlib header read as one big-endian number must divide by 31: 0x7801 is 31 * 991.
    RunStream() : out_{0x78, 0x01} {
        Bits(1, 1);  // the final block
        Bits(1, 2);  // fixed codes
    }
    // `count` bytes of `pattern` repeated from its start.
    void Add(std::span<const std::uint8_t> pattern, std::uint64_t count) {
        // The first pass over the pattern must be literals, as a copy can only reach back to bytes
        // already written. The pattern needs 1 to 16 bytes: an empty one would divide by zero
        // below, and Copy's distance table ends at 16.
        const std::uint64_t literals = std::min<std::uint64_t>(count, pattern.size());
        for (std::size_t i = 0; i < literals; ++i) Literal(pattern[i]);
        std::uint64_t left = count - literals;
        while (left >= 3) {
            std::uint64_t n = std::min<std::uint64_t>(left, 258);
            // A copy takes 3 to 258 bytes, so a rest of 1 or 2 must not be left over. With 260
            // left, 258 would leave 2; taking 257 leaves 3, one more copy.
            if (left - n != 0 && left - n < 3) n = left - 3;
            // The distance stays one pattern length, so the pattern goes on in step wherever the
            // last copy stopped. A length above the distance is allowed: the copy then reads bytes
            // it has just written.
            Copy(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(pattern.size()));
            left -= n;
        }
        // Runs only when fewer than three bytes followed the first literals.
        for (std::uint64_t i = count - left; i < count; ++i)
            Literal(pattern[static_cast<std::size_t>(i % pattern.size())]);
        // The Adler-32 over every byte the stream stands for; a run of one
        // byte in closed form, as a picture's worth of zeros would be slow.
        if (pattern.size() == 1) {
            constexpr std::uint64_t kMod = 65521;
            const std::uint64_t v = pattern[0];
            const std::uint64_t n = count % kMod;
            // count * (count + 1) / 2, modulo 65521. The even factor is halved before it is
            // reduced, since halving a remainder would give a wrong result: 4 gives 2 * 5, 5 gives
            // 5 * 3.
            const std::uint64_t pairs = count % 2 == 0 ? ((count / 2) % kMod) * ((count + 1) % kMod)
                                                       : n * (((count + 1) / 2) % kMod);
            // b_ goes first because it needs a_ from before the run. Three bytes of 2 from a_ = 1,
            // b_ = 0 give b_ = 3 * 1 + 2 * 6 = 15 and a_ = 7, as the byte-by-byte loop would.
            b_ = static_cast<std::uint32_t>((b_ + n * a_ + v * (pairs % kMod)) % kMod);
            a_ = static_cast<std::uint32_t>((a_ + v * n) % kMod);
            return;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            a_ = (a_ + pattern[static_cast<std::size_t>(i % pattern.size())]) % 65521;
            b_ = (b_ + a_) % 65521;
        }
    }
    Bytes Finish() {
        // Symbol 256 ends the block.
        Symbol(256);
        // The unused high bits of the last byte are still zero; the checksum has to start on a
        // byte boundary.
        if (used_ != 0) out_.push_back(static_cast<std::uint8_t>(acc_));
        AppendBe32(out_, (b_ << 16) | a_);
        // The buffer is moved out, so the stream cannot be used after this.
        return std::move(out_);
    }

private:
    void Literal(std::uint8_t v) { Symbol(v); }
    void Copy(std::uint32_t length, std::uint32_t distance) {
        static constexpr std::uint32_t kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
        // Takes the last base not above the length. Length 100 gives code 22 with base 99, so
        // symbol 279 and four extra bits holding 1.
        std::uint32_t code = 0;
        while (code + 1 < 29 && kLengthBase[code + 1] <= length) ++code;
        Symbol(257 + code);
        // From code 8 on, each four codes share a number of extra bits. The last, 258, has a code
        // of its own and none.
        const int extra = code < 8 || code == 28 ? 0 : static_cast<int>(code / 4 - 1);
        Bits(length - kLengthBase[code], extra);
        static constexpr std::uint32_t kDistanceBase[] = {1, 2, 3, 4, 5, 7, 9, 13};
        std::uint32_t d = 0;
        while (d + 1 < 8 && kDistanceBase[d + 1] <= distance) ++d;
        // Fixed distance codes are plain five-bit numbers. Distance 12 is code 6, base 9, then two
        // extra bits holding 3.
        Huffman(d, 5);
        Bits(distance - kDistanceBase[d], d < 4 ? 0 : static_cast<int>(d / 2 - 1));
    }
    void Symbol(std::uint32_t s) {
        // Deflate's fixed table: the code lengths and first codes of its four symbol ranges, so
        // the decoder needs no table in the stream.
        if (s < 144) {
            Huffman(0x30 + s, 8);
        } else if (s < 256) {
            Huffman(0x190 + s - 144, 9);
        } else if (s < 280) {
            Huffman(s - 256, 7);
        } else {
            Huffman(0xc0 + s - 280, 8);
        }
    }
    // Huffman codes go out highest bit first, while Bits sends other numbers lowest bit first;
    // deflate needs both orders.
    void Huffman(std::uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) Bit((code >> i) & 1u);
    }
    void Bits(std::uint32_t value, int n) {
        for (int i = 0; i < n; ++i) Bit((value >> i) & 1u);
    }
    void Bit(std::uint32_t b) {
        // Each byte fills from its low end.
        acc_ |= b << used_;
        if (++used_ == 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ = 0;
            used_ = 0;
        }
    }
    Bytes out_;
    std::uint32_t acc_ = 0;
    int used_ = 0;
    std::uint32_t a_ = 1, b_ = 0;
};

}  // namespace

Bytes UniformFile(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                  std::uint8_t colourType, std::span<const std::uint8_t> rowPattern,
                  std::span<const std::uint32_t> palette, std::size_t idatChunks,
                  bool interlaced) {
    const std::uint64_t channels = colourType == 2   ? 3
                                   : colourType == 4 ? 2
                                   : colourType == 6 ? 4
                                                     : 1;
    RunStream stream;
    // The up filter stores the difference from the row above, so zeros repeat that row whatever
    // the pattern is.
    const std::uint8_t none = 0, up = 2, zero = 0;
    // Each of Adam7's passes, or the whole picture, as rows of its own.
    constexpr std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const auto* a = interlaced ? kPasses[pass] : nullptr;
        // Counts the pass's columns, rounded up. In the second pass, which starts at column 4 in
        // steps of 8, width 5 gives (5 - 4 + 7) / 8 = 1. Width 4 gives 0 through the test, which
        // also keeps the unsigned subtraction from wrapping.
        const std::uint32_t w = a ? (width > a[0] ? (width - a[0] + a[2] - 1) / a[2] : 0) : width;
        const std::uint32_t h = a ? (height > a[1] ? (height - a[1] + a[3] - 1) / a[3] : 0) : height;
        // An empty pass has no bytes in the stream, not even filter types.
        if (w == 0 || h == 0) continue;
        // Rows end on whole bytes: 9 pixels of one bit take 2. The product is 64-bit so that wide
        // rows do not overflow.
        const std::uint64_t bytes = (std::uint64_t{w} * channels * bitDepth + 7) / 8;
        // Each pass starts unfiltered, as its first row has no row above it within the pass.
        stream.Add(std::span(&none, 1), 1);
        stream.Add(rowPattern, bytes);
        for (std::uint32_t y = 1; y < h; ++y) {
            stream.Add(std::span(&up, 1), 1);
            stream.Add(std::span(&zero, 1), bytes);
        }
    }
    const Bytes data = stream.Finish();
    // The stored stream's file, its IDAT chunk swapped for the runs' chunks.
    Bytes out = File(width, height, bitDepth, colourType, Bytes(1, 0), palette);
    const Bytes ihdr =
        Chunk("IHDR", HeaderData(width, height, bitDepth, colourType, interlaced ? 1 : 0));
    // File writes IHDR as not interlaced. The new chunk has the same length, so it can overwrite
    // the old one behind the eight-byte signature.
    std::copy(ihdr.begin(), ihdr.end(), out.begin() + 8);
    const Bytes stub = Chunk("IDAT", ZlibStored(Bytes(1, 0)));
    const Bytes iend = Chunk("IEND", {});
    // The stub is built from the same single byte that File was given, so its size matches, and
    // the cut leaves signature, IHDR and any PLTE.
    out.resize(out.size() - iend.size() - stub.size());
    const Bytes empty = Chunk("IDAT", {});
    // Starts at 1 because the chunk with the data follows: 3 gives two empty chunks first, while 0
    // and 1 give none.
    for (std::size_t i = 1; i < idatChunks; ++i) out.insert(out.end(), empty.begin(), empty.end());
    const Bytes idat = Chunk("IDAT", data);
    out.insert(out.end(), idat.begin(), idat.end());
    out.insert(out.end(), iend.begin(), iend.end());
    return out;
}

Bytes RgbFile(std::int32_t width, std::int32_t height, std::span<const std::uint32_t> pixels) {
    const Bytes rows = RgbRows(width, height, pixels);
    // Depth 8 and colour type 2, matching the three bytes a pixel that RgbRows writes.
    return File(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 8, 2, rows);
}

}  // namespace glint::made_up_png
