#include "png/png_inflate.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

namespace glint {

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kFastBits = 9;
constexpr std::uint32_t kWindowBytes = 32768;
constexpr std::uint32_t kWindowMask = kWindowBytes - 1;

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code lengths of the code-length code come in.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: a table for the codes of up to kFastBits bits,
// and the counts and symbols in code order for the longer ones.
struct Huffman {
    struct Fast {
        std::uint16_t symbol = 0;
        std::uint8_t length = 0;  // 0: a longer code, or none
    };
    std::array<Fast, 1u << kFastBits> fast{};
    std::array<std::uint16_t, kMaxCodeBits + 1> count{};
    std::array<std::uint16_t, 320> symbols{};
    int longest = 0;

    // False when the lengths over-subscribe the code, or leave it incomplete
    // other than as the single one-bit code, or no code at all, the format
    // allows.
    bool Build(const std::uint8_t* lengths, int n) {
        count.fill(0);
        fast.fill({});
        longest = 0;
        for (int s = 0; s < n; ++s) {
            ++count[lengths[s]];
            if (lengths[s] > longest) longest = lengths[s];
        }
        count[0] = 0;
        int left = 1;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            left = (left << 1) - count[len];
            if (left < 0) return false;
        }
        if (left > 0 && longest > 1) return false;
        std::array<std::uint16_t, kMaxCodeBits + 2> offset{};
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            offset[len + 1] = static_cast<std::uint16_t>(offset[len] + count[len]);
        }
        std::uint32_t code = 0;
        std::array<std::uint32_t, kMaxCodeBits + 1> next{};
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            code = (code + count[len - 1]) << 1;
            next[len] = code;
        }
        for (int s = 0; s < n; ++s) {
            const int len = lengths[s];
            if (len == 0) continue;
            symbols[offset[len]++] = static_cast<std::uint16_t>(s);
            const std::uint32_t c = next[len]++;
            if (len > kFastBits) continue;
            std::uint32_t reversed = 0;
            for (int b = 0; b < len; ++b) reversed |= ((c >> b) & 1u) << (len - 1 - b);
            for (std::uint32_t k = reversed; k < fast.size(); k += 1u << len) {
                fast[k] = {static_cast<std::uint16_t>(s), static_cast<std::uint8_t>(len)};
            }
        }
        return true;
    }
};

class Inflater {
public:
    Inflater(InflateInput& input, InflateOutput& output) : input_(input), output_(output) {}

    InflateResult Run() {
        if (!Need(16)) return InflateResult::Ended;
        const auto cmf = static_cast<std::uint32_t>(Take(8));
        const auto flg = static_cast<std::uint32_t>(Take(8));
        if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 ||
            (flg & 0x20) != 0) {
            return InflateResult::BadHeader;
        }
        for (bool last = false; !last;) {
            if (!Need(3)) return InflateResult::Ended;
            last = Take(1) != 0;
            const auto type = Take(2);
            InflateResult r = InflateResult::Damaged;
            if (type == 0) {
                r = Stored();
            } else if (type == 1) {
                r = Fixed();
            } else if (type == 2) {
                r = Dynamic();
            }
            if (r != InflateResult::Done) return r;
        }
        if (!Flush()) return InflateResult::Enough;
        Take(bits_ & 7);
        if (!Need(32)) return InflateResult::Ended;
        std::uint32_t stored = 0;
        for (int i = 0; i < 4; ++i) stored = (stored << 8) | static_cast<std::uint32_t>(Take(8));
        return stored == adler_ ? InflateResult::Done : InflateResult::BadChecksum;
    }

private:
    // At least n (at most 57) bits in the buffer, unless the input ends.
    bool Need(int n) {
        while (bits_ < n) {
            if (at_ == piece_.size()) {
                piece_ = input_.More();
                at_ = 0;
                if (piece_.empty()) return false;
            }
            buffer_ |= std::uint64_t{piece_[at_++]} << bits_;
            bits_ += 8;
        }
        return true;
    }
    // As many bits as there are, up to 57.
    void Fill() {
        while (bits_ <= 56) {
            if (at_ == piece_.size()) {
                piece_ = input_.More();
                at_ = 0;
                if (piece_.empty()) return;
            }
            buffer_ |= std::uint64_t{piece_[at_++]} << bits_;
            bits_ += 8;
        }
    }
    std::uint64_t Take(int n) {
        const std::uint64_t v = buffer_ & ((std::uint64_t{1} << n) - 1);
        buffer_ >>= n;
        bits_ -= n;
        return v;
    }

    // The next symbol of `code`; -1 when the input ends inside it, -2 when
    // the bits are no code of it.
    int Decode(const Huffman& code) {
        if (bits_ < kMaxCodeBits) Fill();
        const Huffman::Fast& hit = code.fast[buffer_ & ((1u << kFastBits) - 1)];
        if (hit.length != 0 && hit.length <= bits_) {
            Take(hit.length);
            return hit.symbol;
        }
        int first = 0;
        int index = 0;
        int c = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            if (len > bits_) return -1;
            c |= static_cast<int>((buffer_ >> (len - 1)) & 1u);
            const int n = code.count[static_cast<std::size_t>(len)];
            if (c - n < first) {
                Take(len);
                return code.symbols[static_cast<std::size_t>(index + c - first)];
            }
            index += n;
            first = (first + n) << 1;
            c <<= 1;
        }
        return -2;
    }

    bool Put(std::uint8_t byte) {
        window_[pos_] = byte;
        pos_ = (pos_ + 1) & kWindowMask;
        ++total_;
        ++pending_;
        return pos_ != 0 || Flush();
    }
    // Hands on what the window has taken since the last time; called before
    // the window wraps, so those bytes are all still there and in one run.
    bool Flush() {
        if (pending_ == 0) return true;
        const std::span<const std::uint8_t> done(window_.data() + flushed_, pending_);
        adler_ = Adler32(done, adler_);
        flushed_ = (flushed_ + pending_) & kWindowMask;
        pending_ = 0;
        return output_.Bytes(done);
    }

    // `length` bytes from `distance` back, in runs as long as neither end
    // wraps around the window: a run that reads only bytes written before it
    // (or not yet overwritten, ahead in the window) moves at once, one that
    // repeats its own bytes moves in doubling steps.
    bool Copy(std::uint32_t length, std::uint32_t distance) {
        while (length > 0) {
            const std::uint32_t from = (pos_ - distance) & kWindowMask;
            const std::uint32_t n = std::min({length, kWindowBytes - pos_, kWindowBytes - from});
            std::uint8_t* out = window_.data() + pos_;
            const std::uint8_t* in = window_.data() + from;
            if (from > pos_ || n <= distance) {
                std::memmove(out, in, n);
            } else {
                // A pattern of `distance` bytes repeated: each step copies
                // all that is done so far, twice as much as the step before.
                for (std::uint32_t done = 0; done < n;) {
                    const std::uint32_t step = std::min(n - done, distance + done);
                    std::memcpy(out + done, in, step);
                    done += step;
                }
            }
            pos_ = (pos_ + n) & kWindowMask;
            total_ += n;
            pending_ += n;
            length -= n;
            if (pos_ == 0 && !Flush()) return false;
        }
        return true;
    }

    InflateResult Stored() {
        Take(bits_ & 7);
        if (!Need(32)) return InflateResult::Ended;
        const auto len = static_cast<std::uint32_t>(Take(16));
        const auto nlen = static_cast<std::uint32_t>(Take(16));
        if ((len ^ 0xffffu) != nlen) return InflateResult::Damaged;
        for (std::uint32_t i = 0; i < len; ++i) {
            if (!Need(8)) return InflateResult::Ended;
            if (!Put(static_cast<std::uint8_t>(Take(8)))) return InflateResult::Enough;
        }
        return InflateResult::Done;
    }

    InflateResult Fixed() {
        // 32 distance codes of five bits, of which the last two are no distance.
        std::array<std::uint8_t, 288 + 32> lengths{};
        for (std::size_t s = 0; s < 288; ++s) {
            lengths[s] = static_cast<std::uint8_t>(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
        }
        for (std::size_t s = 288; s < lengths.size(); ++s) lengths[s] = 5;
        literal_.Build(lengths.data(), 288);
        distance_.Build(lengths.data() + 288, 32);
        return Codes();
    }

    InflateResult Dynamic() {
        if (!Need(14)) return InflateResult::Ended;
        const int nlen = static_cast<int>(Take(5)) + 257;
        const int ndist = static_cast<int>(Take(5)) + 1;
        const int ncode = static_cast<int>(Take(4)) + 4;
        if (nlen > 286 || ndist > 30) return InflateResult::Damaged;
        std::array<std::uint8_t, 19> codeLengths{};
        for (int i = 0; i < ncode; ++i) {
            if (!Need(3)) return InflateResult::Ended;
            codeLengths[kCodeLengthOrder[static_cast<std::size_t>(i)]] =
                static_cast<std::uint8_t>(Take(3));
        }
        Huffman lengthCode;
        if (!lengthCode.Build(codeLengths.data(), 19) || lengthCode.longest == 0) {
            return InflateResult::Damaged;
        }
        std::array<std::uint8_t, 286 + 30> lengths{};
        for (int i = 0; i < nlen + ndist;) {
            const int symbol = Decode(lengthCode);
            if (symbol == -1) return InflateResult::Ended;
            if (symbol < 0) return InflateResult::Damaged;
            if (symbol < 16) {
                lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            int times = 0;
            if (symbol == 16) {
                if (i == 0) return InflateResult::Damaged;
                repeated = lengths[static_cast<std::size_t>(i - 1)];
                if (!Need(2)) return InflateResult::Ended;
                times = 3 + static_cast<int>(Take(2));
            } else if (symbol == 17) {
                if (!Need(3)) return InflateResult::Ended;
                times = 3 + static_cast<int>(Take(3));
            } else {
                if (!Need(7)) return InflateResult::Ended;
                times = 11 + static_cast<int>(Take(7));
            }
            if (i + times > nlen + ndist) return InflateResult::Damaged;
            while (times-- > 0) lengths[static_cast<std::size_t>(i++)] = repeated;
        }
        // Without an end-of-block code no block could end.
        if (lengths[256] == 0) return InflateResult::Damaged;
        if (!literal_.Build(lengths.data(), nlen) ||
            !distance_.Build(lengths.data() + nlen, ndist)) {
            return InflateResult::Damaged;
        }
        return Codes();
    }

    InflateResult Codes() {
        for (;;) {
            const int symbol = Decode(literal_);
            if (symbol == -1) return InflateResult::Ended;
            if (symbol < 0) return InflateResult::Damaged;
            if (symbol < 256) {
                if (!Put(static_cast<std::uint8_t>(symbol))) return InflateResult::Enough;
                continue;
            }
            if (symbol == 256) return InflateResult::Done;
            const auto li = static_cast<std::size_t>(symbol - 257);
            if (li >= kLengthBase.size()) return InflateResult::Damaged;
            if (!Need(kLengthExtra[li])) return InflateResult::Ended;
            const std::uint32_t length =
                kLengthBase[li] + static_cast<std::uint32_t>(Take(kLengthExtra[li]));
            const int ds = Decode(distance_);
            if (ds == -1) return InflateResult::Ended;
            if (ds < 0 || ds >= 30) return InflateResult::Damaged;
            const auto di = static_cast<std::size_t>(ds);
            if (!Need(kDistanceExtra[di])) return InflateResult::Ended;
            const std::uint32_t distance =
                kDistanceBase[di] + static_cast<std::uint32_t>(Take(kDistanceExtra[di]));
            // Nothing before the stream's first byte can be copied.
            if (distance > total_) return InflateResult::Damaged;
            if (!Copy(length, distance)) return InflateResult::Enough;
        }
    }

    InflateInput& input_;
    InflateOutput& output_;
    std::span<const std::uint8_t> piece_;
    std::size_t at_ = 0;
    std::uint64_t buffer_ = 0;
    int bits_ = 0;
    std::array<std::uint8_t, kWindowBytes> window_{};
    std::uint32_t pos_ = 0;
    std::uint32_t flushed_ = 0;
    std::uint32_t pending_ = 0;
    std::uint64_t total_ = 0;
    std::uint32_t adler_ = 1;
    Huffman literal_;
    Huffman distance_;
};

}  // namespace

InflateResult InflateZlib(InflateInput& input, InflateOutput& output) {
    // The window and tables are some 35 KB: on the heap, not a worker's stack.
    auto inflater = std::make_unique<Inflater>(input, output);
    return inflater->Run();
}

std::uint32_t Adler32(std::span<const std::uint8_t> bytes, std::uint32_t adler) {
    std::uint32_t a = adler & 0xffff;
    std::uint32_t b = adler >> 16;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // 5552 bytes is the most that cannot overflow b before the modulo.
        const std::size_t end = std::min(bytes.size(), i + 5552);
        // Sixteen bytes at a time: their sum, and their sum weighted by how
        // many of the sixteen steps each is added in, with no chain of
        // additions from one byte to the next.
        for (; i + 16 <= end; i += 16) {
            std::uint32_t sum = 0;
            std::uint32_t weighted = 0;
            for (std::uint32_t k = 0; k < 16; ++k) {
                sum += bytes[i + k];
                weighted += (16 - k) * bytes[i + k];
            }
            b += 16 * a + weighted;
            a += sum;
        }
        for (; i < end; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

}  // namespace glint
