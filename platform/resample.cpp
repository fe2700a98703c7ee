#include "platform/resample.h"

#include <algorithm>

namespace glint {

namespace {

constexpr int kWeightBits = 14;
constexpr std::int32_t kOne = 1 << kWeightBits;

// For every target index, the source indices and weights (summing to kOne)
// that make it up.
struct Taps {
    std::vector<std::int32_t> begin;   // per target index: its first entry below
    std::vector<std::int32_t> source;  // per entry: source index
    std::vector<std::int32_t> weight;  // per entry: weight
};

// Rounds the weights of the entries from `first` on so they sum to kOne
// exactly; the remainder goes to the largest.
void Normalise(Taps& taps, std::size_t first) {
    std::int32_t sum = 0;
    std::size_t largest = first;
    for (std::size_t i = first; i < taps.weight.size(); ++i) {
        sum += taps.weight[i];
        if (taps.weight[i] > taps.weight[largest]) largest = i;
    }
    taps.weight[largest] += kOne - sum;
}

Taps TapsFor(std::int32_t sourceSize, std::int32_t targetSize) {
    Taps taps;
    taps.begin.reserve(static_cast<std::size_t>(targetSize) + 1);
    const std::int64_t source = sourceSize;
    const std::int64_t target = targetSize;
    for (std::int64_t i = 0; i < target; ++i) {
        const std::size_t first = taps.source.size();
        taps.begin.push_back(static_cast<std::int32_t>(first));
        if (target <= source) {
            // Target pixel i covers [i * source, (i + 1) * source) in units
            // of 1 / target source pixels: weigh each source pixel by its
            // share of that span.
            const std::int64_t low = i * source;
            const std::int64_t high = low + source;
            for (std::int64_t s = low / target; s * target < high; ++s) {
                const std::int64_t overlap = std::min(high, (s + 1) * target) - std::max(low, s * target);
                taps.source.push_back(static_cast<std::int32_t>(s));
                taps.weight.push_back(static_cast<std::int32_t>((overlap * kOne + source / 2) / source));
            }
        } else {
            // The target pixel's centre in source pixels, (2i + 1) source /
            // (2 target) - 1/2, kept as a fraction: numerator over 2 target.
            const std::int64_t numerator = (2 * i + 1) * source - target;
            const std::int64_t denominator = 2 * target;
            const std::int64_t whole = numerator > 0 ? numerator / denominator : 0;
            if (numerator <= 0 || whole >= source - 1) {
                taps.source.push_back(static_cast<std::int32_t>(numerator <= 0 ? 0 : source - 1));
                taps.weight.push_back(kOne);
            } else {
                const std::int64_t fraction = numerator % denominator;
                const auto next = static_cast<std::int32_t>((fraction * kOne + denominator / 2) / denominator);
                taps.source.push_back(static_cast<std::int32_t>(whole));
                taps.weight.push_back(kOne - next);
                taps.source.push_back(static_cast<std::int32_t>(whole + 1));
                taps.weight.push_back(next);
            }
        }
        Normalise(taps, first);
    }
    taps.begin.push_back(static_cast<std::int32_t>(taps.source.size()));
    return taps;
}

inline std::uint32_t Pack(const std::int32_t* channels) {
    std::uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) {
        const auto value = static_cast<std::uint32_t>((channels[c] + kOne / 2) >> kWeightBits);
        pixel |= std::min<std::uint32_t>(value, 255u) << (8 * c);
    }
    return pixel;
}

inline void Accumulate(std::int32_t* channels, std::uint32_t pixel, std::int32_t weight) {
    for (int c = 0; c < 4; ++c) {
        channels[c] += static_cast<std::int32_t>((pixel >> (8 * c)) & 0xFFu) * weight;
    }
}

// Scales each row of `source` to `width` pixels.
std::vector<std::uint32_t> ScaleRows(PixelsView source, std::int32_t width) {
    const Taps taps = TapsFor(source.width, width);
    const auto w = static_cast<std::size_t>(width);
    const auto sourceWidth = static_cast<std::size_t>(source.width);
    std::vector<std::uint32_t> rows(w * static_cast<std::size_t>(source.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(source.height); ++y) {
        const std::uint32_t* in = source.pixels + y * sourceWidth;
        std::uint32_t* out = rows.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            std::int32_t channels[4] = {};
            for (auto t = static_cast<std::size_t>(taps.begin[x]);
                 t < static_cast<std::size_t>(taps.begin[x + 1]); ++t) {
                Accumulate(channels, in[taps.source[t]], taps.weight[t]);
            }
            out[x] = Pack(channels);
        }
    }
    return rows;
}

}  // namespace

std::vector<std::uint32_t> Resample(PixelsView source, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0 || !source.pixels) {
        return {};
    }
    std::vector<std::uint32_t> scaledRows;
    PixelsView rows = source;
    if (width != source.width) {
        scaledRows = ScaleRows(source, width);
        rows = PixelsView{scaledRows.data(), width, source.height};
    }
    const auto w = static_cast<std::size_t>(width);
    std::vector<std::uint32_t> result(w * static_cast<std::size_t>(height));
    if (height == source.height) {
        std::copy_n(rows.pixels, result.size(), result.begin());
        return result;
    }
    const Taps taps = TapsFor(source.height, height);
    std::vector<std::int32_t> channels(w * 4);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        std::fill(channels.begin(), channels.end(), 0);
        for (auto t = static_cast<std::size_t>(taps.begin[y]);
             t < static_cast<std::size_t>(taps.begin[y + 1]); ++t) {
            const std::uint32_t* in = rows.pixels + static_cast<std::size_t>(taps.source[t]) * w;
            for (std::size_t x = 0; x < w; ++x) Accumulate(&channels[x * 4], in[x], taps.weight[t]);
        }
        std::uint32_t* out = result.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) out[x] = Pack(&channels[x * 4]);
    }
    return result;
}

}  // namespace glint
