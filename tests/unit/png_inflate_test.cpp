// The image data's inflater against zlib, which makes the stored, fixed and
// dynamic streams, and against streams written bit by bit here where zlib
// would never write them: a copy from exactly 32 KB back, one from before
// the stream's start, a stream that would inflate far beyond any picture.
#include "png/png_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace glint {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Hands the stream over in pieces of `piece` bytes, so codes and stored
// blocks straddle the pieces.
class Pieces final : public InflateInput {
public:
    Pieces(const Bytes& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::span<const std::uint8_t> More() override {
        const std::size_t n = std::min(piece_, bytes_.size() - at_);
        const std::span<const std::uint8_t> out(bytes_.data() + at_, n);
        at_ += n;
        return out;
    }

private:
    const Bytes& bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// Keeps what comes, up to `most` bytes; says enough past that.
class Kept final : public InflateOutput {
public:
    explicit Kept(std::size_t most = SIZE_MAX) : most_(most) {}
    bool Bytes(std::span<const std::uint8_t> bytes) override {
        total += bytes.size();
        if (bytes_.size() < 1u << 20) bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return total <= most_;
    }
    std::vector<std::uint8_t> bytes_;
    std::size_t total = 0;

private:
    std::size_t most_;
};

Bytes Compress(const Bytes& raw, int level, int strategy) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    Bytes out(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Text with repeats near and far, and noise, so every kind of code appears.
Bytes Sample(std::size_t size) {
    std::mt19937 random(7);
    Bytes raw;
    while (raw.size() < size) {
        if (random() % 3 == 0 && raw.size() > 40000) {
            const std::size_t from = raw.size() - 1 - random() % 40000;
            for (std::size_t k = 0; k < 300 && raw.size() < size; ++k) raw.push_back(raw[from + k]);
        } else {
            raw.push_back(
                static_cast<std::uint8_t>(random() % 7 == 0 ? random() : 'a' + random() % 4));
        }
    }
    return raw;
}

TEST(Inflate, TakesWhatZlibMakesInAnyPieces) {
    const Bytes raw = Sample(300000);
    const struct {
        const char* what;
        int level;
        int strategy;
    } kinds[] = {
        {"stored", 0, Z_DEFAULT_STRATEGY},  {"fixed", 6, Z_FIXED},
        {"dynamic", 9, Z_DEFAULT_STRATEGY}, {"dynamic, literals only", 6, Z_HUFFMAN_ONLY},
        {"dynamic, runs", 6, Z_RLE},
    };
    for (const auto& kind : kinds) {
        const Bytes stream = Compress(raw, kind.level, kind.strategy);
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
            Pieces in(stream, piece);
            Kept out;
            EXPECT_EQ(InflateZlib(in, out), InflateResult::Done) << kind.what << ", " << piece;
            EXPECT_TRUE(out.bytes_ == raw) << kind.what << ", pieces of " << piece;
        }
    }
}

TEST(Inflate, RefusesDamageAndAWrongChecksum) {
    const Bytes raw = Sample(50000);
    const Bytes good = Compress(raw, 9, Z_DEFAULT_STRATEGY);
    const auto run = [](const Bytes& stream) {
        Pieces in(stream, 4096);
        Kept out;
        return InflateZlib(in, out);
    };
    Bytes badChecksum = good;
    badChecksum.back() ^= 1;
    EXPECT_EQ(run(badChecksum), InflateResult::BadChecksum);
    Bytes cut(good.begin(), good.end() - 100);
    EXPECT_EQ(run(cut), InflateResult::Ended);
    Bytes noZlib = good;
    noZlib[0] = 0x79;  // a method other than deflate
    EXPECT_EQ(run(noZlib), InflateResult::BadHeader);
    Bytes blockType3 = {0x78, 0x9c, 0x07};  // final block of the reserved type
    EXPECT_EQ(run(blockType3), InflateResult::Damaged);
    Bytes storedLengths = {0x78, 0x01, 0x01, 0x05, 0x00, 0x00, 0x00};  // NLEN not ~LEN
    EXPECT_EQ(run(storedLengths), InflateResult::Damaged);
    // A bit flipped anywhere in the compressed body: the inflater agrees with
    // zlib, refusing what it refuses and giving the same bytes for what it
    // takes (Adler-32 lets a few changes through), and never reads or writes
    // out of bounds (the sanitized run would say).
    for (std::size_t at = 2; at < good.size() - 4; at += 37) {
        Bytes bent = good;
        bent[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
        uLongf size = static_cast<uLongf>(raw.size() + 1000);
        Bytes theirs(size);
        const bool zlibTakes =
            uncompress(theirs.data(), &size, bent.data(), static_cast<uLong>(bent.size())) == Z_OK;
        theirs.resize(size);
        Pieces in(bent, 4096);
        Kept out;
        const bool taken = InflateZlib(in, out) == InflateResult::Done;
        EXPECT_EQ(taken, zlibTakes) << "byte " << at;
        if (taken && zlibTakes) {
            EXPECT_TRUE(out.bytes_ == theirs) << "byte " << at;
        }
    }
}

// A zlib stream of one fixed block, written code by code.
class FixedBlock {
public:
    FixedBlock() {
        Bits(0x78, 8);
        Bits(0x01, 8);
        Bits(1, 1);  // final
        Bits(1, 2);  // fixed codes
    }
    void Literal(std::uint8_t v) {
        if (v < 144) {
            Code(0x30u + v, 8);
        } else {
            Code(0x190u + v - 144u, 9);
        }
    }
    // A copy of 258 bytes (code 285) from `distance` back.
    void Copy258(std::uint32_t distance) {
        Code(0xc5, 8);  // 285: the first of 280..287's eight-bit codes is 0xc0
        std::uint32_t code = 0;
        static constexpr std::uint32_t kBase[] = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        while (code + 1 < 30 && kBase[code + 1] <= distance) ++code;
        Code(code, 5);
        const int extra = code < 4 ? 0 : static_cast<int>(code / 2 - 1);
        Bits(distance - kBase[code], extra);
    }
    Bytes End(std::uint32_t adler) {
        Code(0, 7);  // end of block
        if (used_ != 0) bytes_.push_back(static_cast<std::uint8_t>(acc_));
        for (int s = 24; s >= 0; s -= 8) bytes_.push_back(static_cast<std::uint8_t>(adler >> s));
        return bytes_;
    }

private:
    void Bits(std::uint32_t value, int n) {
        for (int i = 0; i < n; ++i) Bit((value >> i) & 1u);
    }
    // Huffman codes go most significant bit first.
    void Code(std::uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) Bit((code >> i) & 1u);
    }
    void Bit(std::uint32_t b) {
        acc_ |= b << used_;
        if (++used_ == 8) {
            bytes_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ = 0;
            used_ = 0;
        }
    }
    Bytes bytes_;
    std::uint32_t acc_ = 0;
    int used_ = 0;
};

TEST(Inflate, CopiesFromExactly32KBackButNotFromBeforeTheStart) {
    FixedBlock block;
    Bytes expected;
    for (std::uint32_t i = 0; i < 32768; ++i) {
        const auto v = static_cast<std::uint8_t>((i * 7919u) >> 5);
        block.Literal(v);
        expected.push_back(v);
    }
    block.Copy258(32768);
    for (std::size_t k = 0; k < 258; ++k) expected.push_back(expected[k]);
    const Bytes stream = block.End(Adler32(expected));
    Pieces in(stream, 1000);
    Kept out;
    EXPECT_EQ(InflateZlib(in, out), InflateResult::Done);
    EXPECT_TRUE(out.bytes_ == expected);

    FixedBlock tooFar;
    for (int i = 0; i < 100; ++i) tooFar.Literal('z');
    tooFar.Copy258(101);
    const Bytes far = tooFar.End(0);
    Pieces farIn(far, 1000);
    Kept farOut;
    EXPECT_EQ(InflateZlib(farIn, farOut), InflateResult::Damaged);
}

TEST(Inflate, ABombStopsWhereTheOutputHasEnough) {
    // 258 bytes for every nine bits: a few hundred kilobytes of stream would
    // make gigabytes.
    FixedBlock bomb;
    bomb.Literal(0);
    for (int i = 0; i < 200000; ++i) bomb.Copy258(1);
    const Bytes stream = bomb.End(0);
    Pieces in(stream, 65536);
    Kept out(1000000);
    EXPECT_EQ(InflateZlib(in, out), InflateResult::Enough);
    // The output is handed on at least every 32 KB.
    EXPECT_LE(out.total, 1000000u + 32768u);
}

TEST(Inflate, Adler32IsZlibs) {
    const Bytes raw = Sample(100000);
    EXPECT_EQ(Adler32(raw), adler32(1, raw.data(), static_cast<uInt>(raw.size())));
    EXPECT_EQ(Adler32(std::span(raw).subspan(500), Adler32(std::span(raw).first(500))),
              Adler32(raw));
}

}  // namespace
}  // namespace glint
