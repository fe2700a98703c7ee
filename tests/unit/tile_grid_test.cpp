/*
 * Checks how a window's background is tiled: origins start at 0 and go on by the step up to and
 * including the bound, one column after another, with the row bounds asked for again at each
 * column. Grid collects the origins that ForEachTileOrigin visits, and Columns reduces them to the
 * column positions. The last part checks rounding to 32-bit whole numbers, with halves going to
 * the even neighbour.
 */
#include "backdrop/tile_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace glint {
namespace {

using Origins = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The bounds are the same for each column here, so the result depends on the four numbers alone;
// the order of visits is kept.
Origins Grid(std::int32_t width, std::int32_t step, std::int32_t height, std::int32_t rowStep) {
    Origins origins;
    ForEachTileOrigin(
        width, step, [&] { return RowBounds{height, rowStep}; },
        [&](std::int32_t x, std::int32_t y) { origins.emplace_back(x, y); });
    return origins;
}

std::vector<std::int32_t> Columns(const Origins& origins) {
    std::vector<std::int32_t> columns;
    for (const auto& [x, y] : origins) {
        // Row 0 appears once in each column, so it stands for the column.
        if (y == 0) columns.push_back(x);
    }
    return columns;
}

TEST(TileGridTest, ColumnsStartAtEveryMultipleUpToAndIncludingTheBound) {
    struct Case {
        std::int32_t width;
        std::vector<std::int32_t> columns;
    } const cases[] = {
        {2 * 2175, {0, 2175, 4350}},  // the third starts on the outer edge
        {2174, {0}},
        {2175, {0, 2175}},
        {0, {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Columns(Grid(c.width, 2175, 0, 1500)), c.columns) << "width " << c.width;
    }
    EXPECT_EQ(Grid(0, 2175, 2 * 1500, 1500).size(), 3u) << "rows alike";
}

TEST(TileGridTest, PaintsColumnByColumnTopToBottom) {
    const Origins origins = Grid(2175, 2175, 1500, 1500);
    const Origins expected = {{0, 0}, {0, 1500}, {2175, 0}, {2175, 1500}};
    EXPECT_EQ(origins, expected);
}

TEST(TileGridTest, RowBoundsAreReadAtTheStartOfEveryColumn) {
    int reads = 0;
    int count = 0;
    // The bound grows by 1500 with each read, 0, 1500 and 3000, so the columns get 1, 2 and 3
    // tiles; reading it once up front would give 3 tiles in all.
    ForEachTileOrigin(
        4350, 2175, [&] { return RowBounds{1500 * reads++, 1500}; },
        [&](std::int32_t, std::int32_t) { ++count; });
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(count, 1 + 2 + 3);
}

// Every window's client area at its design size is covered, whatever its
// frame adds to the outer size: the tiles starting inside the client area
// are the ones the design lists.
TEST(TileGridTest, DesignSizesAreCovered) {
    struct Case {
        const char* window;
        std::int32_t clientWidth, clientHeight, columns, rows;
    } const cases[] = {
        {"frmMain", 3750, 795, 2, 1},
        {"frmPicView", 6630, 4170, 4, 3},
        {"frmAbout", 3120, 2010, 2, 2},
        {"frmHelp", 6495, 4785, 3, 4},
    };
    for (const Case& c : cases) {
        for (std::int32_t frame : {60, 90, 750}) {
            const Origins origins =
                Grid(c.clientWidth + frame, 2175, c.clientHeight + frame * 2, 1500);
            std::int32_t inside = 0;
            std::int32_t rightmost = 0, bottom = 0;
            for (const auto& [x, y] : origins) {
                // Tiles that start past the client area are not counted: frmMain with a frame of
                // 750 has a third column at 4350, outside its 3750.
                inside += x < c.clientWidth && y < c.clientHeight;
                rightmost = std::max(rightmost, x + 2175);
                bottom = std::max(bottom, y + 1500);
            }
            EXPECT_EQ(inside, c.columns * c.rows) << c.window << ", frame " << frame;
            EXPECT_GE(rightmost, c.clientWidth) << c.window;
            EXPECT_GE(bottom, c.clientHeight) << c.window;
        }
    }
}

TEST(TileGridTest, SizesBeyondSixteenBitsNeitherWrapNorStop) {
    const Origins origins = Grid(40000, 2175, 33000, 1500);
    const std::vector<std::int32_t> columns = Columns(origins);
    ASSERT_EQ(columns.size(), 19u);  // floor(40000 / 2175) + 1
    EXPECT_EQ(columns.back(), 18 * 2175);
    for (const auto& [x, y] : origins) {
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
    }
    // 19 columns times floor(33000 / 1500) + 1 = 23 rows.
    EXPECT_EQ(origins.size(), 19u * 23u);
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    // Columns 0 and the largest value are both visited, after which adding the step once more
    // would overflow.
    EXPECT_EQ(Columns(Grid(most, most, 0, 1)).size(), 2u) << "the last step does not overflow";
}

TEST(TileGridTest, AStepThatIsNotPositiveDrawsNothing) {
    EXPECT_TRUE(Grid(3750, 0, 795, 1500).empty());
    EXPECT_TRUE(Grid(3750, -5, 795, 1500).empty());
    EXPECT_TRUE(Grid(3750, 2175, 795, 0).empty());
}

// Values out of range stop at the nearest 32-bit limit and not-a-number gives 0, cases that a
// plain cast leaves undefined.
TEST(RoundHalfEvenTest, NearestWithHalvesToEven) {
    struct Case {
        double value;
        std::int32_t expected;
    } const cases[] = {
        {0.5, 0},       {1.5, 2},         {2.5, 2},       {-0.5, 0},     {-1.5, -2},
        {-2.5, -2},     {2175.4, 2175},   {2175.6, 2176}, {3562.5, 3562}, {7424.999, 7425},
        {-0.4, 0},      {1e12, std::numeric_limits<std::int32_t>::max()},
        {-1e12, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace glint
