// Scaling pictures into a box: shrinking averages, enlarging interpolates,
// and no size leaves a gap or a seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/resample.h"

namespace glint {
namespace {

std::uint32_t Channel(std::uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

std::vector<std::uint32_t> Filled(std::int32_t width, std::int32_t height, std::uint32_t colour) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), colour);
}

TEST(ResampleTest, AUniformPictureStaysExactlyItsColourAtEverySize) {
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

TEST(ResampleTest, ShrinkingFineDetailGivesItsMeanNotOneOfItsPixels) {
    // One-pixel black and white columns, halved: a sampling scaler would
    // give all black or all white; the mean is mid grey.
    std::vector<std::uint32_t> stripes(8 * 2);
    for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 ? 0xFFFFFFFF : 0xFF000000;
    const auto scaled = Resample({stripes.data(), 8, 2}, 4, 1);
    ASSERT_EQ(scaled.size(), 4u);
    for (std::uint32_t pixel : scaled) {
        EXPECT_EQ(Channel(pixel, 0), 128u);
        EXPECT_EQ(Channel(pixel, 3), 255u);
    }
    // Three source pixels into two: the middle one is shared half and half.
    const std::uint32_t row[] = {0x000000, 0x000090, 0x0000F0};
    const auto thirds = Resample({row, 3, 1}, 2, 1);
    EXPECT_EQ(Channel(thirds[0], 0), (0x00 * 2 + 0x90) / 3u);
    EXPECT_EQ(Channel(thirds[1], 0), (0x90 + 0xF0 * 2) / 3u);
}

TEST(ResampleTest, QuadrantsKeepTheirColoursAwayFromTheBorderBetweenThem) {
    // A capture-sized picture with four coloured quadrants, into the
    // viewer's box: the proportions change, the quadrants stay.
    constexpr std::int32_t w = 640, h = 480, boxW = 269, boxH = 213;
    const std::uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(w * h));
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) picture[static_cast<std::size_t>(y * w + x)] = colours[(y >= h / 2) * 2 + (x >= w / 2)];
    }
    const auto scaled = Resample({picture.data(), w, h}, boxW, boxH);
    auto at = [&](std::int32_t x, std::int32_t y) { return scaled[static_cast<std::size_t>(y * boxW + x)]; };
    for (const auto& [x, y, quadrant] : {std::tuple{0, 0, 0}, {133, 105, 0}, {135, 0, 1}, {268, 105, 1},
                                         {0, 107, 2}, {133, 212, 2}, {135, 107, 3}, {268, 212, 3}}) {
        EXPECT_EQ(at(x, y), colours[quadrant]) << "at " << x << ", " << y;
    }
    // Column 134 straddles the middle (x 318.6 to 321 of the source): a blend.
    EXPECT_NE(at(134, 50), colours[0]);
    EXPECT_NE(at(134, 50), colours[1]);
}

TEST(ResampleTest, EnlargingInterpolatesBetweenNeighboursAndKeepsTheEnds) {
    const std::uint32_t row[] = {0x00000000, 0x000000FF};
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

TEST(ResampleTest, NoPictureOrNoSizeGivesNothing) {
    const std::uint32_t pixel = 0xFFFFFFFF;
    EXPECT_TRUE(Resample({&pixel, 1, 1}, 0, 5).empty());
    EXPECT_TRUE(Resample({&pixel, 1, 1}, 5, -1).empty());
    EXPECT_TRUE(Resample({nullptr, 1, 1}, 5, 5).empty());
    EXPECT_TRUE(Resample({&pixel, 0, 1}, 5, 5).empty());
}

}  // namespace
}  // namespace glint
