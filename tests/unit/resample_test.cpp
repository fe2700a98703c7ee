// Scaling pictures into a box: shrinking averages, enlarging interpolates,
// every output channel is the exact weighted mean rounded, at any size, in
// memory bounded by the box, and the SSE2 loops give the plain loops' pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/resample.h"

namespace glint {
namespace {

using Loops = RowScaler::Loops;

// Channel 0 is the lowest byte. In 0xAARRGGBB that makes 0 blue and 3 alpha, and the tests treat
// alpha like the other three.
std::uint32_t Channel(std::uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

// The product is taken in 32 bits before the cast, so width times height has to stay below 2^31.
std::vector<std::uint32_t> Filled(std::int32_t width, std::int32_t height, std::uint32_t colour) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), colour);
}

// The expected picture, worked out here from what each output pixel means,
// in 128-bit whole numbers: a shrunk axis gives target index i the source
// span [i S / T, (i + 1) S / T), each source pixel weighed by the length it
// shares with it; an enlarged axis puts target index i at (i + 1/2) S / T -
// 1/2 in the source and mixes the two pixels around that point by nearness,
// the ends held at the first and last pixel.
struct Tap {
    std::int64_t source;
    // A share in units of 1 / total, where total is what ReferenceTaps reports for the whole axis.
    // The weights of one target index add up to exactly that.
    std::int64_t weight;
};

// Works on one axis at a time. Shrinking 5 to 2 gives a total of 5: index 0 takes pixels 0, 1 and
// 2 with weights 2, 2 and 1, and index 1 takes pixels 2, 3 and 4 with 1, 2 and 2. The shared pixel
// 2 is split without a remainder, which is why everything can stay in whole numbers.
std::vector<std::vector<Tap>> ReferenceTaps(std::int64_t source, std::int64_t target,
                                            std::int64_t& total) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(target));
    // Equal sizes take the enlarging path. There each position falls exactly on a source pixel, so
    // a second neighbour, if there is one, gets weight 0 and the picture is unchanged.
    if (target < source) {
        total = source;  // the span of a target index, in 1 / target source pixels
        for (std::int64_t i = 0; i < target; ++i) {
            // Tries every source pixel for every target index. That is slow for long axes but
            // leaves no start or end position to get wrong; the tests with millions of rows or
            // columns work out their own sums.
            for (std::int64_t s = 0; s < source; ++s) {
                // Multiplying by source and target puts both grids on one scale, where a source
                // pixel is target units long and a target span source units long.
                const std::int64_t from = std::max(i * source, s * target);
                const std::int64_t to = std::min((i + 1) * source, (s + 1) * target);
                // Spans that only touch give an equal start and end and are left out, so shrinking
                // yields no taps of weight 0.
                if (to > from) taps[static_cast<std::size_t>(i)].push_back({s, to - from});
            }
        }
        return taps;
    }
    total = 2 * target;
    for (std::int64_t i = 0; i < target; ++i) {
        // Multiplying (i + 1/2) S / T - 1/2 by 2 T removes both fractions. From 2 to 8 pixels,
        // index 3 gives 7 x 2 - 8 = 6 out of a total of 16, so pixel 0 weighs 10 and pixel 1
        // weighs 6.
        const std::int64_t at = (2 * i + 1) * source - target;  // the position times 2 target
        auto& tap = taps[static_cast<std::size_t>(i)];
        // Handles positions before the centre of the first pixel, which are negative. Taking them
        // out here also means that the division below works on positive numbers and rounds down.
        if (at <= 0) {
            tap.push_back({0, total});
        } else if (at >= (source - 1) * total) {
            tap.push_back({source - 1, total});
        } else {
            // The branches above leave only positions strictly between the first and the last
            // centre, so left + 1 is always a pixel that exists. With a source of one pixel this
            // branch is never reached.
            const std::int64_t left = at / total;
            tap.push_back({left, total - (at - left * total)});
            tap.push_back({left + 1, at - left * total});
        }
    }
    return taps;
}

using Source = std::function<std::uint32_t(std::int64_t x, std::int64_t y)>;

// Weighs each source pixel by the product of its horizontal and vertical weights and rounds once
// at the end. Rounding after each axis would give slightly different levels, so a scaler that does
// so would not match this picture.
std::vector<std::uint32_t> Reference(const Source& source, std::int64_t sw, std::int64_t sh,
                                     std::int64_t tw, std::int64_t th) {
    std::int64_t totalX = 0, totalY = 0;
    const auto tapsX = ReferenceTaps(sw, tw, totalX);
    const auto tapsY = ReferenceTaps(sh, th, totalY);
    // The weights of all the source pixels behind one output pixel add up to this product, which
    // makes it the divisor of the mean.
    const unsigned __int128 whole = static_cast<unsigned __int128>(totalX) * static_cast<unsigned __int128>(totalY);
    std::vector<std::uint32_t> out;
    for (std::int64_t j = 0; j < th; ++j) {
        for (std::int64_t i = 0; i < tw; ++i) {
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                unsigned __int128 sum = 0;
                for (const Tap& ty : tapsY[static_cast<std::size_t>(j)]) {
                    for (const Tap& tx : tapsX[static_cast<std::size_t>(i)]) {
                        sum += static_cast<unsigned __int128>(tx.weight * ty.weight) *
                               Channel(source(tx.source, ty.source), c);
                    }
                }
                // Adds one half before dividing, so halves round up: levels 0 and 255 at equal
                // weight, with whole = 2, give (510 + 2) / 4 = 128. A sum of 255 x whole gives 511
                // / 2, rounded down to 255, so no clamp is needed.
                const auto level = static_cast<std::uint32_t>((2 * sum + whole) / (2 * whole));
                pixel |= level << (8 * c);
            }
            out.push_back(pixel);
        }
    }
    return out;
}

// Lays the pixels out row by row from the top without padding, the layout the tests rely on when
// they step through rows by multiples of the width.
std::vector<std::uint32_t> Render(const Source& source, std::int32_t w, std::int32_t h) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) pixels.push_back(source(x, y));
    }
    return pixels;
}

const Source kStripes = [](std::int64_t x, std::int64_t) { return x % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
const Source kBands = [](std::int64_t, std::int64_t y) { return y % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
// A fixed formula, so Reference can ask for single pixels and get what Render stored. The cast
// keeps the low 32 bits, and all four channels vary, alpha included.
const Source kNoise = [](std::int64_t x, std::int64_t y) {
    return static_cast<std::uint32_t>((x * 2654435761u) ^ (y * 40503u) ^ (x * y * 97u));
};
const Source kQuadrants = [](std::int64_t x, std::int64_t y) {
    const std::uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    // The two comparisons form an index from 0 to 3: top left, top right, bottom left, bottom
    // right. The borders lie in the middle of a 640 x 480 picture.
    return colours[(y >= 240) * 2 + (x >= 320)];
};

TEST(ResampleTest, EveryPixelIsTheExactMeanRounded) {
    // The sizes cover the turns an axis can take: a single source pixel, a ratio that is whole and
    // one that is not, equal lengths, and one axis shrinking while the other grows.
    const struct {
        const char* what;
        Source source;
        std::int32_t fromW, fromH, toW, toH;
    } cases[] = {
        {"one pixel to the box", kNoise, 1, 1, 267, 211},
        {"one pixel to one pixel", kNoise, 1, 1, 1, 1},
        {"1 x N, narrower and taller than the box", kNoise, 1, 5000, 267, 211},
        {"N x 1, wider and lower than the box", kNoise, 5000, 1, 267, 211},
        {"N x 1 to one pixel", kNoise, 999, 1, 1, 1},
        {"stripes of one column each", kStripes, 1001, 4, 267, 211},
        {"bands of one row each", kBands, 3, 1001, 7, 211},
        {"exact multiples, halved", kNoise, 534, 422, 267, 211},
        {"exact multiples, doubled", kNoise, 134, 106, 268, 212},
        {"the same size", kNoise, 267, 211, 267, 211},
        {"shrunk one way, enlarged the other", kNoise, 800, 90, 267, 211},
        {"a prime into a prime", kNoise, 997, 13, 89, 7},
        {"the 640 x 480 capture, quadrants", kQuadrants, 640, 480, 267, 211},
        {"the 640 x 480 capture, noise", kNoise, 640, 480, 267, 211},
        {"the 640 x 480 capture at 120 dpi", kNoise, 640, 480, 334, 264},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto source = Render(c.source, c.fromW, c.fromH);
        const auto expected = Reference(c.source, c.fromW, c.fromH, c.toW, c.toH);
        // Both kinds of loop are held against the same independent picture, so an error they share
        // would show as well as a difference between them.
        for (Loops loops : {Loops::Fastest, Loops::Plain}) {
            const auto scaled = Resample({source.data(), c.fromW, c.fromH}, c.toW, c.toH, loops);
            ASSERT_EQ(scaled.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // An ASSERT, because one wrong weight can spoil a large part of the 56,337 pixels
                // in a 267 x 211 box and the first mismatch tells enough. The index is turned back
                // into column and row for the message.
                ASSERT_EQ(scaled[i], expected[i]) << "pixel " << i % static_cast<std::size_t>(c.toW)
                                                  << ", " << i / static_cast<std::size_t>(c.toW)
                                                  << (loops == Loops::Plain ? " (plain)" : "");
            }
        }
    }
}

// The picture of a source that the test only describes: rows handed over
// one at a time or as runs of equal rows, never the whole picture.
struct RowRun {
    std::int32_t top;
    std::int32_t count;
    // Stands for the whole row, since the picture is one pixel wide; its address can be passed as
    // row data.
    std::uint32_t colour;
};

// 267 x 16,086,020 is 4,294,967,340, which is 44 more than 2^32, so a size computed in 32 bits
// would come out as 44. The five runs cover every row exactly once: 76,004 rows in the first three
// from the top, then 7,010,016, then 9,000,000.
TEST(ResampleTest, OnePixelWideAndSixteenMillionRowsTall) {
    // A preview width times this height wraps 32 bits.
    constexpr std::int32_t kHeight = 16'086'020, kBoxW = 267, kBoxH = 211;
    // Given in no particular order, some row by row, as a decoder might.
    const std::vector<RowRun> runs = {{kHeight - 9'000'000, 9'000'000, 0xFF000000},
                                      {0, 1, 0xFFFFFFFF},
                                      {1, 76'000, 0xFF808080},
                                      {76'001, 3, 0x00000000},
                                      {76'004, kHeight - 9'000'000 - 76'004, 0xFF20C0FF}};
    for (Loops loops : {Loops::Fastest, Loops::Plain}) {
        auto scaler = RowScaler::Make(1, kHeight, kBoxW, kBoxH, loops);
        ASSERT_TRUE(scaler);
        // Four channels of eight bytes for each box pixel make 1,802,784 bytes. The source itself
        // would take about 64 MB, so a scaler that kept its rows would fail here.
        EXPECT_LT(scaler->WorkingBytes(), std::size_t{kBoxW} * kBoxH * 4 * 8)
            << "no more than the box's sums";
        for (const RowRun& r : runs) {
            // Short runs go in one row per call and long ones in a single call, so both ways of
            // adding rows feed the same sums.
            if (r.count < 5) {
                for (std::int32_t k = 0; k < r.count; ++k) scaler->AddRows(r.top + k, 1, &r.colour);
            } else {
                scaler->AddRows(r.top, r.count, &r.colour);
            }
        }
        const auto scaled = scaler->Finish();
        ASSERT_EQ(scaled.size(), std::size_t{kBoxW} * kBoxH);
        // Each output row against the exact mean of the rows it covers,
        // summed run by run: [j H / 211, (j + 1) H / 211).
        for (std::int64_t j = 0; j < kBoxH; ++j) {
            std::uint32_t want = 0;
            for (int c = 0; c < 4; ++c) {
                unsigned __int128 sum = 0;
                for (const RowRun& r : runs) {
                    // Positions are counted in 1/211 of a source row, so the bottom of the picture
                    // lies at about 3.39 thousand million. That no longer fits a signed 32-bit
                    // number, hence the 64-bit terms.
                    const std::int64_t from = std::max<std::int64_t>(j * kHeight, std::int64_t{r.top} * kBoxH);
                    const std::int64_t to =
                        std::min<std::int64_t>((j + 1) * kHeight, (std::int64_t{r.top} + r.count) * kBoxH);
                    if (to > from) sum += static_cast<unsigned __int128>(to - from) * Channel(r.colour, c);
                }
                // The overlaps of one output row add up to kHeight, which is therefore the
                // divisor. Rounding is half up, as in Reference.
                want |= static_cast<std::uint32_t>((2 * sum + kHeight) / (2 * kHeight)) << (8 * c);
            }
            for (std::int64_t i = 0; i < kBoxW; ++i) {
                // The only source column is spread over the width of the box, so each pixel of an
                // output row has to show the same value.
                ASSERT_EQ(scaled[static_cast<std::size_t>(j * kBoxW + i)], want) << "row " << j;
            }
        }
    }
}

TEST(ResampleTest, NineMillionStripesFourRowsHighAreMidGrey) {
    // Black and white columns, one pixel each: each output column is the
    // exact share of white in its span, within a hair of one half.
    constexpr std::int32_t kWidth = 9'000'000, kBoxW = 267, kBoxH = 211;
    // One buffer serves as all four rows, since they are equal.
    std::vector<std::uint32_t> row(kWidth);
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
    // White weight per output column: the odd source columns' overlaps.
    std::vector<std::uint32_t> want(kBoxW);
    for (std::int64_t i = 0; i < kBoxW; ++i) {
        std::int64_t white = 0;
        // Starts at the source column that contains the left edge of the span and stops at the
        // first one beyond its right edge. The work over all output columns stays near nine
        // million steps instead of 267 times that.
        for (std::int64_t s = i * kWidth / kBoxW; s < kWidth && s * kBoxW < (i + 1) * kWidth; ++s) {
            const std::int64_t from = std::max(i * kWidth, s * kBoxW);
            const std::int64_t to = std::min((i + 1) * kWidth, (s + 1) * kBoxW);
            if (s % 2) white += to - from;
        }
        const auto level = static_cast<std::uint32_t>((2 * white * 255 + kWidth) / (2 * kWidth));
        // The multiplication copies the level into blue, green and red: 128 becomes 0x808080.
        // Alpha is 0xFF in both colours and so stays 0xFF in their mean.
        want[static_cast<std::size_t>(i)] = 0xFF000000u | level * 0x010101u;
    }
    for (Loops loops : {Loops::Fastest, Loops::Plain}) {
        auto scaler = RowScaler::Make(kWidth, 4, kBoxW, kBoxH, loops);
        ASSERT_TRUE(scaler);
        // Allows 65,536 bytes on top of the box's sums. A single source row is 36,000,000 bytes,
        // so keeping even one would exceed the limit.
        EXPECT_LT(scaler->WorkingBytes(), std::size_t{kBoxW} * kBoxH * 4 * 8 + (1u << 16))
            << "the box's sums, not the source's";
        // The height grows from 4 to 211 rows, so neighbouring rows are mixed; as they are equal,
        // each output row has to match the same expected row.
        for (std::int32_t y = 3; y >= 0; --y) scaler->AddRows(y, 1, row.data());  // bottom-up
        const auto scaled = scaler->Finish();
        for (std::size_t j = 0; j < kBoxH; ++j) {
            for (std::size_t i = 0; i < kBoxW; ++i) {
                const std::uint32_t pixel = scaled[j * kBoxW + i];
                ASSERT_EQ(pixel, want[i]) << i << ", " << j;
                // A span holds about 33,708 columns, so one unpaired column moves the mean only a
                // few thousandths away from 127.5. It rounds to 127 or 128.
                ASSERT_GE(Channel(pixel, 0), 127u);
                ASSERT_LE(Channel(pixel, 0), 128u);
            }
        }
    }
}

TEST(ResampleTest, RowsInAnyOrderAndRunsGiveTheSamePicture) {
    constexpr std::int32_t w = 53, h = 700, boxW = 20, boxH = 33;
    const auto source = Render(kNoise, w, h);
    const auto inOrder = Resample({source.data(), w, h}, boxW, boxH);
    for (Loops loops : {Loops::Fastest, Loops::Plain}) {
        auto scaler = RowScaler::Make(w, h, boxW, boxH, loops);
        ASSERT_TRUE(scaler);
        // Adds the rows from the last to the first, each exactly once. The result has to equal the
        // one from the whole picture bit for bit, so the sums may not depend on the order.
        for (std::int32_t y = h - 1; y >= 0; --y) scaler->AddRows(y, 1, source.data() + y * w);
        EXPECT_EQ(scaler->Finish(), inOrder);
    }
    // Runs of equal rows against the same rows one by one, both directions
    // of the box.
    for (const auto& [fromH, toH] : {std::pair{1000, 37}, std::pair{20, 37}}) {
        SCOPED_TRACE(fromH);
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(w * fromH));
        for (std::int32_t y = 0; y < fromH; ++y) {
            // Dividing y by 7 makes blocks of seven equal rows, which is what allows them to be
            // handed over as runs below.
            for (std::int32_t x = 0; x < w; ++x) rows[static_cast<std::size_t>(y * w + x)] = kNoise(x, y / 7);
        }
        auto runs = RowScaler::Make(w, fromH, boxW, toH);
        ASSERT_TRUE(runs);
        for (std::int32_t y = 0; y < fromH; y += 7) {
            // Only the first row of each block is passed, with a count. Both heights leave a
            // remainder of six rows, 1000 being 142 x 7 + 6 and 20 being 2 x 7 + 6, so the last
            // run is cut to fit.
            runs->AddRows(y, std::min(7, fromH - y), rows.data() + y * w);
        }
        EXPECT_EQ(runs->Finish(), Resample({rows.data(), w, fromH}, boxW, toH));
    }
}

TEST(ResampleTest, RowsInPartsGiveTheWholeRowsPicture) {
    // Parts of every size from one pixel to more than the row, shrinking
    // and enlarging the width, each against the rows given whole.
    std::mt19937 random(99);
    const struct {
        std::int32_t w, h, boxW, boxH;
    } sizes[] = {{1000, 5, 37, 3}, {1000, 5, 999, 7}, {30, 40, 320, 240}, {70001, 2, 320, 240}};
    for (const auto& z : sizes) {
        std::vector<std::uint32_t> source(static_cast<std::size_t>(z.w) *
                                          static_cast<std::size_t>(z.h));
        // About a third of the pixels are zero in all channels, mixed in among random ones.
        for (std::uint32_t& p : source)
            p = random() % 3 == 0 ? 0 : static_cast<std::uint32_t>(random());
        const auto whole = Resample({source.data(), z.w, z.h}, z.boxW, z.boxH);
        // A part of 4096 is longer than the rows of 1000 and 30 pixels and is cut to the whole
        // row. In the row of 70,001 pixels it gives 17 full parts and a last one of 369.
        for (std::int32_t part : {1, 7, 4096, z.w}) {
            SCOPED_TRACE(testing::Message() << z.w << "x" << z.h << " in parts of " << part);
            auto scaler = RowScaler::Make(z.w, z.h, z.boxW, z.boxH);
            ASSERT_TRUE(scaler);
            for (std::int32_t y = 0; y < z.h; ++y) {
                for (std::int32_t x = 0; x < z.w; x += part) {
                    // The arguments are the row, the first column, the number of pixels and a
                    // pointer to that first pixel, not to the start of the row. Each row is
                    // completed from left to right before the next one begins.
                    scaler->AddRowPart(
                        y, x, std::min(part, z.w - x),
                        source.data() +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(z.w) +
                            static_cast<std::size_t>(x));
                }
            }
            EXPECT_EQ(scaler->Finish(), whole);
        }
    }
}

TEST(ResampleTest, TheVectorLoopsGiveThePlainLoopsPixels) {
    // A fixed seed makes the rounds repeatable, so the sizes printed by a failure come back in the
    // next run.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        // Gives 1 to most, never 0, since a side of 0 is a size the scaler refuses. Source and box
        // are drawn independently, so each axis may shrink or grow.
        const auto size = [&](int most) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(most)) + 1; };
        const std::int32_t w = size(300), h = size(300), boxW = size(300), boxH = size(300);
        std::vector<std::uint32_t> source(static_cast<std::size_t>(w * h));
        for (std::uint32_t& p : source) p = static_cast<std::uint32_t>(random());
        SCOPED_TRACE(testing::Message() << w << "x" << h << " to " << boxW << "x" << boxH);
        ASSERT_EQ(Resample({source.data(), w, h}, boxW, boxH, Loops::Fastest),
                  Resample({source.data(), w, h}, boxW, boxH, Loops::Plain));
    }
}

TEST(ResampleTest, AUniformPictureStaysExactlyItsColourAtEverySize) {
    // The four channels differ from one another, so swapped channels would show. A mean of equal
    // values is that value, provided the weights add up to exactly the divisor at every size.
    const std::uint32_t colour = 0xFF7A0C81;
    const struct {
        std::int32_t fromW, fromH, toW, toH;
    } sizes[] = {{640, 480, 269, 213}, {640, 480, 640, 480}, {3, 7, 269, 213},
                 {1, 1, 5, 4},         {269, 213, 640, 480}, {1000, 1, 7, 3}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.fromW << "x" << s.fromH << " to " << s.toW << "x" << s.toH);
        const auto source = Filled(s.fromW, s.fromH, colour);
        const auto scaled = Resample({source.data(), s.fromW, s.fromH}, s.toW, s.toH);
        ASSERT_EQ(scaled.size(), static_cast<std::size_t>(s.toW * s.toH));
        for (std::uint32_t pixel : scaled) ASSERT_EQ(pixel, colour);
    }
}

TEST(ResampleTest, QuadrantsKeepTheirColoursAwayFromTheBorderBetweenThem) {
    // A capture-sized picture with four coloured quadrants, into the
    // viewer's box: the proportions change, the quadrants stay.
    constexpr std::int32_t w = 640, h = 480, boxW = 269, boxH = 213;
    const auto picture = Render(kQuadrants, w, h);
    const auto scaled = Resample({picture.data(), w, h}, boxW, boxH);
    auto at = [&](std::int32_t x, std::int32_t y) { return scaled[static_cast<std::size_t>(y * boxW + x)]; };
    // Column 133 ends at about 318.8 and column 135 begins at about 321.2, on either side of the
    // border at 320. Row 105 ends at about 238.9 and row 107 begins at about 241.1, around 240.
    // These are the output pixels closest to the border that still show one pure colour.
    for (const auto& [x, y, expected] : {std::tuple{0, 0, 0}, {133, 105, 0}, {135, 0, 1}, {268, 105, 1},
                                         {0, 107, 2}, {133, 212, 2}, {135, 107, 3}, {268, 212, 3}}) {
        // Turns the quadrant number into a corner of the source: odd numbers lie on the right, and
        // 2 and 3 at the bottom. Number 3 reads the colour at 639, 479.
        EXPECT_EQ(at(x, y), kQuadrants(expected % 2 ? 639 : 0, expected / 2 ? 479 : 0)) << "at " << x << ", " << y;
    }
    // Column 134 straddles the middle (x 318.6 to 321 of the source): a blend.
    EXPECT_NE(at(134, 50), kQuadrants(0, 0));
    EXPECT_NE(at(134, 50), kQuadrants(639, 0));
}

TEST(ResampleTest, EnlargingInterpolatesBetweenNeighboursAndKeepsTheEnds) {
    const std::uint32_t row[] = {0x00000000, 0x000000FF};
    // By the rule in ReferenceTaps the right pixel weighs 0, 0, 2, 6, 10, 14, 16 and 16
    // sixteenths, so the lowest channel runs 0, 0, 32, 96, 159, 223, 255, 255. The two outer
    // pixels at each end are held, not extrapolated.
    const auto scaled = Resample({row, 2, 1}, 8, 1);
    ASSERT_EQ(scaled.size(), 8u);
    EXPECT_EQ(Channel(scaled.front(), 0), 0u);
    EXPECT_EQ(Channel(scaled.back(), 0), 255u);
    for (std::size_t i = 1; i < scaled.size(); ++i) {
        EXPECT_GE(Channel(scaled[i], 0), Channel(scaled[i - 1], 0)) << "at " << i;
    }
    EXPECT_GT(Channel(scaled[4], 0), 0u);
    EXPECT_LT(Channel(scaled[3], 0), 255u);
}

// Resample answers an impossible request with an empty picture and Make with an empty result, so
// callers have to test for that before use. Two sides of 2,000,000,000 shrunk to one pixel would
// sum 4 x 10^18 pixels of up to 255, about 10^21, while 64 bits end near 1.8 x 10^19.
TEST(ResampleTest, SizesItCannotMakeGiveNothing) {
    const std::uint32_t pixel = 0xFFFFFFFF;
    EXPECT_TRUE(Resample({&pixel, 1, 1}, 0, 5).empty());
    EXPECT_TRUE(Resample({&pixel, 1, 1}, 5, -1).empty());
    EXPECT_TRUE(Resample({nullptr, 1, 1}, 5, 5).empty());
    EXPECT_TRUE(Resample({&pixel, 0, 1}, 5, 5).empty());
    EXPECT_FALSE(RowScaler::Make(1, 1, kMaxScaledSide + 1, 1));
    // Sums this large could not be kept exactly.
    EXPECT_FALSE(RowScaler::Make(2'000'000'000, 2'000'000'000, 1, 1));
    // A very long side alone is no reason to refuse: 67,108,864 pixels in one direction are
    // accepted, here as width and below as height, the latter with the widest box allowed.
    EXPECT_TRUE(RowScaler::Make(64 * 1024 * 1024, 1, 267, 211));
    EXPECT_TRUE(RowScaler::Make(1, 64 * 1024 * 1024, kMaxScaledSide, 211));
}

}  // namespace
}  // namespace glint
