#include "platform/resample.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glint {

namespace {

// Every sum is a whole number below 255.5 times the product of the two axes'
// totals; kept in doubles, whole numbers are exact up to 2^53, so the totals'
// product stays below 2^53 / 512.
constexpr std::int64_t kMostTotal = (std::int64_t{1} << 53) / 512;
// Sums that may be held at once, four channels each: 256 MB at most.
constexpr std::int64_t kMostSums = std::int64_t{1} << 23;
// The SSE2 loops shrink a row through 16-bit weights and 32-bit sums: at most
// 255 * 65536 per channel.
constexpr std::int64_t kMostVectorSource = 65536;

#if defined(__SSE2__)
constexpr bool kHaveSse2 = true;
#else
constexpr bool kHaveSse2 = false;
#endif

std::uint32_t Channel(std::uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xffu; }

RowScaler::Axis MakeAxis(std::int32_t source, std::int32_t target) {
    RowScaler::Axis axis;
    axis.source = source;
    axis.target = target;
    axis.shrink = target < source;
    if (axis.shrink) {
        // Target index i covers [i * source, (i + 1) * source) and source
        // index s covers [s * target, (s + 1) * target), both in units of
        // 1 / target source pixels; each weight is the length they share.
        axis.total = source;
        return axis;
    }
    // The centre of target index i, in source pixels, is
    // ((2i + 1) source - target) / (2 target): split between the two source
    // pixels on either side of it in proportion to its distance from each.
    axis.total = 2 * axis.target;
    const auto count = static_cast<std::size_t>(target);
    axis.left.resize(count);
    axis.leftWeight.resize(count);
    axis.rightWeight.resize(count);
    for (std::int64_t i = 0; i < target; ++i) {
        const std::int64_t numerator = (2 * i + 1) * axis.source - axis.target;
        std::int64_t left = 0;
        std::int64_t right = 0;
        if (numerator > 0) {
            left = numerator / axis.total;
            right = numerator % axis.total;
            if (left >= axis.source - 1) {
                left = axis.source - 1;
                right = 0;
            }
        }
        const auto at = static_cast<std::size_t>(i);
        axis.left[at] = static_cast<std::int32_t>(left);
        axis.leftWeight[at] = static_cast<std::int32_t>(axis.total - right);
        axis.rightWeight[at] = static_cast<std::int32_t>(right);
    }
    return axis;
}

// The weight that source indices [first, end) have together in target index
// i of a shrinking axis: the length of the overlap of their spans.
std::int64_t ShrinkWeight(const RowScaler::Axis& axis, std::int64_t i, std::int64_t first,
                          std::int64_t end) {
    const std::int64_t low = std::max(i * axis.source, first * axis.target);
    const std::int64_t high = std::min((i + 1) * axis.source, end * axis.target);
    return high > low ? high - low : 0;
}

// round(sum / total), halves up, for whole numbers 0 <= sum <= 255 * total:
// the floor of (2 sum + total) / (2 total), estimated with a reciprocal and
// put right with the exact remainder.
struct Divider {
    explicit Divider(double total) : total(total), twice(2 * total), inverse(1 / (2 * total)) {}
    std::uint32_t operator()(double sum) const {
        const double x = 2 * sum + total;
        double q = std::floor(x * inverse);
        const double rest = x - q * twice;
        if (rest < 0) q -= 1;
        if (rest >= twice) q += 1;
        return static_cast<std::uint32_t>(std::min(q, 255.0));
    }
    double total;
    double twice;
    double inverse;
};

// Adds source pixels first .. first + count - 1 of a row (`row` holds them),
// each times its weights, into the target columns of `line` for a
// shrinking axis: walks runs of equal source pixels (a whole row of them,
// from an RLE file) and the target columns side by side.
void ShrinkPartPlain(const RowScaler::Axis& axis, std::int64_t first, std::int64_t count,
                     const std::uint32_t* row, double* line) {
    // Positions in units of 1 / target source pixels: source pixel s covers
    // [s target, (s + 1) target), target column i ends at (i + 1) source.
    // Kept by adding, not by dividing, which costs dearly in 64 bits on a
    // 32-bit processor.
    std::int64_t from = first * axis.target;
    std::int64_t i = from / axis.source;
    std::int64_t boundary = (i + 1) * axis.source;
    const std::int64_t last = first + count;
    for (std::int64_t s = first; s < last;) {
        const std::uint32_t pixel = row[s - first];
        std::int64_t end = s + 1;
        while (end < last && row[end - first] == pixel) ++end;
        const std::int64_t to = from + (end - s) * axis.target;
        while (from < to) {
            const std::int64_t take = std::min(to, boundary) - from;
            if (pixel != 0) {
                double* out = line + 4 * i;
                const auto w = static_cast<double>(take);
                for (int c = 0; c < 4; ++c) out[c] += w * Channel(pixel, c);
            }
            from += take;
            if (from == boundary) {
                ++i;
                boundary += axis.source;
            }
        }
        s = end;
    }
}

void ShrinkRowPlain(const RowScaler::Axis& axis, const std::uint32_t* row, double* line) {
    ShrinkPartPlain(axis, 0, axis.source, row, line);
}

void AccumulatePlain(double* sums, const double* line, std::size_t count, double weight) {
    for (std::size_t k = 0; k < count; ++k) sums[k] += weight * line[k];
}

#if defined(__SSE2__)

void AccumulateSse2(double* sums, const double* line, std::size_t count, double weight) {
    const __m128d w = _mm_set1_pd(weight);
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128d sum = _mm_loadu_pd(sums + k);
        _mm_storeu_pd(sums + k, _mm_add_pd(sum, _mm_mul_pd(w, _mm_loadu_pd(line + k))));
    }
    for (; k < count; ++k) sums[k] += weight * line[k];
}

// One target pixel's four channel sums: pairs of neighbouring source pixels,
// their channels interleaved, times their two 16-bit weights at once.
__m128i ShrinkPixelSse2(const std::uint32_t* source, std::int32_t count,
                        const std::int32_t* pairs) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
    std::int32_t k = 0;
    for (; k + 1 < count; k += 2) {
        const __m128i a = _mm_cvtsi32_si128(static_cast<int>(source[k]));
        const __m128i b = _mm_cvtsi32_si128(static_cast<int>(source[k + 1]));
        const __m128i words = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(words, _mm_set1_epi32(pairs[k / 2])));
    }
    if (k < count) {  // the last one alone, its partner's weight 0
        const __m128i a = _mm_cvtsi32_si128(static_cast<int>(source[k]));
        const __m128i words = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, zero), zero);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(words, _mm_set1_epi32(pairs[k / 2])));
    }
    return sum;
}

// Four sums of whole numbers into one pixel: the Divider's steps two lanes
// at a time.
__m128i DivideSse2(__m128d sums, __m128d total, __m128d twice, __m128d inverse) {
    const __m128d x = _mm_add_pd(_mm_add_pd(sums, sums), total);
    __m128d q = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(x, inverse)));
    const __m128d rest = _mm_sub_pd(x, _mm_mul_pd(q, twice));
    const __m128d one = _mm_set1_pd(1);
    q = _mm_sub_pd(q, _mm_and_pd(_mm_cmplt_pd(rest, _mm_setzero_pd()), one));
    q = _mm_add_pd(q, _mm_and_pd(_mm_cmpge_pd(rest, twice), one));
    return _mm_cvttpd_epi32(q);
}

std::uint32_t PackSse2(__m128i low, __m128i high) {
    const __m128i four = _mm_unpacklo_epi64(low, high);
    const __m128i words = _mm_packs_epi32(four, four);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

#endif

}  // namespace

std::optional<RowScaler> RowScaler::Make(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                         std::int32_t width, std::int32_t height, Loops loops) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 ||
        width > kMaxScaledSide || height > kMaxScaledSide) {
        return std::nullopt;
    }
    RowScaler scaler;
    scaler.loops_ = kHaveSse2 ? loops : Loops::Plain;
    scaler.x_ = MakeAxis(sourceWidth, width);
    scaler.y_ = MakeAxis(sourceHeight, height);
    // Both totals are below 2^33, so the test cannot overflow.
    if (scaler.x_.total > kMostTotal / scaler.y_.total) return std::nullopt;
    scaler.widthFirst_ = scaler.x_.shrink;
    const std::int64_t columns = scaler.widthFirst_ ? width : sourceWidth;
    if (columns > kMostSums / height) return std::nullopt;
    scaler.columns_ = static_cast<std::size_t>(columns);
    scaler.out_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    scaler.received_.assign(static_cast<std::size_t>(height), 0);
    scaler.slotOf_.assign(static_cast<std::size_t>(height), -1);
    scaler.line_.assign(scaler.columns_ * 4, 0.0);

    if (scaler.widthFirst_ && scaler.loops_ == Loops::Fastest && sourceWidth <= kMostVectorSource) {
        // The weights of each target column, two by two: the low half of
        // each entry for the first pixel of a pair, the high half for the next.
        const Axis& x = scaler.x_;
        for (std::int64_t i = 0; i < x.target; ++i) {
            const std::int64_t first = i * x.source / x.target;
            const std::int64_t end =
                std::min(x.source, ((i + 1) * x.source + x.target - 1) / x.target);
            scaler.tapFirst_.push_back(static_cast<std::int32_t>(first));
            scaler.tapCount_.push_back(static_cast<std::int32_t>(end - first));
            scaler.tapBegin_.push_back(static_cast<std::int32_t>(scaler.tapPairs_.size()));
            for (std::int64_t s = first; s < end; s += 2) {
                const std::int64_t low = ShrinkWeight(x, i, s, s + 1);
                const std::int64_t high = s + 1 < end ? ShrinkWeight(x, i, s + 1, s + 2) : 0;
                scaler.tapPairs_.push_back(static_cast<std::int32_t>(low | (high << 16)));
            }
        }
    }
    if (!scaler.y_.shrink) {
        const auto rows = static_cast<std::size_t>(sourceHeight);
        scaler.rowFirst_.assign(rows, height);
        scaler.rowEnd_.assign(rows, 0);
        for (std::int32_t j = 0; j < height; ++j) {
            const auto at = static_cast<std::size_t>(j);
            const auto left = static_cast<std::size_t>(scaler.y_.left[at]);
            for (std::size_t r = left; r <= left + 1 && r < rows; ++r) {
                const std::int32_t weight =
                    r == left ? scaler.y_.leftWeight[at] : scaler.y_.rightWeight[at];
                if (weight == 0) continue;
                scaler.rowFirst_[r] = std::min(scaler.rowFirst_[r], j);
                scaler.rowEnd_[r] = std::max(scaler.rowEnd_[r], j + 1);
            }
        }
    }
    return scaler;
}

void RowScaler::AddRows(std::int32_t top, std::int32_t count, const std::uint32_t* row) {
    const std::int64_t first = std::max<std::int64_t>(top, 0);
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{top} + count, y_.source);
    if (first >= end || !row) return;
    // Rows of 0x00000000 (those an RLE stream skips) add nothing but their
    // weight.
    if (std::all_of(row, row + x_.source, [](std::uint32_t p) { return p == 0; })) {
        AddLine(first, end - first, false);
        return;
    }
    std::fill(line_.begin(), line_.end(), 0.0);
    if (!widthFirst_) {
        for (std::size_t s = 0; s < columns_; ++s) {
            for (int c = 0; c < 4; ++c)
                line_[4 * s + static_cast<std::size_t>(c)] = Channel(row[s], c);
        }
    } else if (tapFirst_.empty()) {
        ShrinkRowPlain(x_, row, line_.data());
    } else {
#if defined(__SSE2__)
        for (std::size_t i = 0; i < columns_; ++i) {
            const __m128i sums =
                ShrinkPixelSse2(row + tapFirst_[i], tapCount_[i], tapPairs_.data() + tapBegin_[i]);
            _mm_storeu_pd(&line_[4 * i], _mm_cvtepi32_pd(sums));
            _mm_storeu_pd(&line_[4 * i + 2], _mm_cvtepi32_pd(_mm_shuffle_epi32(sums, 0xee)));
        }
#endif
    }
    AddLine(first, end - first, true);
}

void RowScaler::AddRowPart(std::int32_t y, std::int32_t x, std::int32_t count,
                           const std::uint32_t* pixels) {
    if (y < 0 || y >= y_.source || x < 0 || count <= 0 || x > x_.source - count || !pixels) {
        return;
    }
    if (x == 0) std::fill(line_.begin(), line_.end(), 0.0);
    if (widthFirst_) {
        ShrinkPartPlain(x_, x, count, pixels, line_.data());
    } else {
        for (std::int32_t k = 0; k < count; ++k) {
            const std::size_t at = 4 * static_cast<std::size_t>(x + k);
            for (int c = 0; c < 4; ++c)
                line_[at + static_cast<std::size_t>(c)] = Channel(pixels[k], c);
        }
    }
    if (x + count == x_.source) AddLine(y, 1, true);
}

void RowScaler::AddLine(std::int64_t top, std::int64_t count, bool sums) {
    const std::int64_t end = top + count;
    std::int64_t from = 0;
    std::int64_t to = 0;
    if (y_.shrink) {
        from = top * y_.target / y_.source;
        to = std::min(y_.target, (end * y_.target - 1) / y_.source + 1);
    } else {
        from = y_.target;
        for (std::int64_t r = top; r < end; ++r) {
            from = std::min<std::int64_t>(from, rowFirst_[static_cast<std::size_t>(r)]);
            to = std::max<std::int64_t>(to, rowEnd_[static_cast<std::size_t>(r)]);
        }
    }
    const std::size_t values = columns_ * 4;
    for (std::int64_t j = from; j < to; ++j) {
        std::int64_t weight = 0;
        if (y_.shrink) {
            weight = ShrinkWeight(y_, j, top, end);
        } else {
            const auto at = static_cast<std::size_t>(j);
            const std::int64_t left = y_.left[at];
            if (left >= top && left < end) weight += y_.leftWeight[at];
            if (left + 1 >= top && left + 1 < end) weight += y_.rightWeight[at];
        }
        if (weight == 0) continue;
        const auto at = static_cast<std::size_t>(j);
        if (sums) {
            double* row = SumsOf(at);
#if defined(__SSE2__)
            if (loops_ == Loops::Fastest) {
                AccumulateSse2(row, line_.data(), values, static_cast<double>(weight));
            } else {
                AccumulatePlain(row, line_.data(), values, static_cast<double>(weight));
            }
#else
            AccumulatePlain(row, line_.data(), values, static_cast<double>(weight));
#endif
        }
        // A target row that has all its source rows is done: its sums make
        // way for the next.
        received_[at] += weight;
        if (received_[at] == y_.total) FinishRow(at);
    }
}

double* RowScaler::SumsOf(std::size_t j) {
    if (slotOf_[j] < 0) {
        if (freeSlots_.empty()) {
            freeSlots_.push_back(static_cast<std::int32_t>(slots_.size()));
            slots_.emplace_back(columns_ * 4, 0.0);
        }
        slotOf_[j] = freeSlots_.back();
        freeSlots_.pop_back();
    }
    return slots_[static_cast<std::size_t>(slotOf_[j])].data();
}

void RowScaler::FinishRow(std::size_t j) {
    if (slotOf_[j] < 0) return;  // nothing but transparent rows: 0 as it is
    std::vector<double>& slot = slots_[static_cast<std::size_t>(slotOf_[j])];
    const auto width = static_cast<std::size_t>(x_.target);
    const double* sums = slot.data();
    if (!widthFirst_) {
        // The source is no wider than the box: widen the row now.
        widened_.resize(width * 4);
        for (std::size_t i = 0; i < width; ++i) {
            const auto left = static_cast<std::size_t>(x_.left[i]);
            const double a = x_.leftWeight[i];
            const double b = x_.rightWeight[i];
            for (std::size_t c = 0; c < 4; ++c) {
                const double right = b != 0 ? b * sums[4 * (left + 1) + c] : 0.0;
                widened_[4 * i + c] = a * sums[4 * left + c] + right;
            }
        }
        sums = widened_.data();
    }
    const Divider divide(static_cast<double>(x_.total) * static_cast<double>(y_.total));
    std::uint32_t* pixels = out_.data() + j * width;
#if defined(__SSE2__)
    if (loops_ == Loops::Fastest) {
        const __m128d totals = _mm_set1_pd(divide.total);
        const __m128d twice = _mm_set1_pd(divide.twice);
        const __m128d inverse = _mm_set1_pd(divide.inverse);
        for (std::size_t i = 0; i < width; ++i) {
            pixels[i] =
                PackSse2(DivideSse2(_mm_loadu_pd(sums + 4 * i), totals, twice, inverse),
                         DivideSse2(_mm_loadu_pd(sums + 4 * i + 2), totals, twice, inverse));
        }
    }
#endif
    if (loops_ == Loops::Plain) {
        for (std::size_t i = 0; i < width; ++i) {
            std::uint32_t pixel = 0;
            for (std::size_t c = 0; c < 4; ++c) pixel |= divide(sums[4 * i + c]) << (8 * c);
            pixels[i] = pixel;
        }
    }
    std::fill(slot.begin(), slot.end(), 0.0);
    freeSlots_.push_back(slotOf_[j]);
    slotOf_[j] = -1;
}

std::vector<std::uint32_t> RowScaler::Finish(bool opaque) {
    // Rows whose source rows did not all come: the missing ones count as 0.
    for (std::size_t j = 0; j < slotOf_.size(); ++j) FinishRow(j);
    std::vector<std::uint32_t> out = std::move(out_);
    out_.clear();
    if (opaque) {
        for (std::uint32_t& pixel : out) pixel |= 0xff000000u;
    }
    return out;
}

std::size_t RowScaler::WorkingBytes() const {
    return (slots_.size() * columns_ * 4 + line_.size() + widened_.size()) * sizeof(double) +
           out_.size() * sizeof(std::uint32_t) + received_.size() * sizeof(std::int64_t) +
           (slotOf_.size() + tapFirst_.size() + tapCount_.size() + tapBegin_.size() +
            tapPairs_.size() + rowFirst_.size() + rowEnd_.size() + x_.left.size() * 3 +
            y_.left.size() * 3) *
               sizeof(std::int32_t);
}

std::vector<std::uint32_t> Resample(PixelsView source, std::int32_t width, std::int32_t height,
                                    RowScaler::Loops loops) {
    if (!source.pixels) return {};
    auto scaler = RowScaler::Make(source.width, source.height, width, height, loops);
    if (!scaler) return {};
    const auto stride = static_cast<std::size_t>(source.width);
    for (std::int32_t y = 0; y < source.height; ++y) {
        scaler->AddRows(y, 1, source.pixels + static_cast<std::size_t>(y) * stride);
    }
    return scaler->Finish();
}

}  // namespace glint
