// A capture's pixels as its PNG file holds them: at every depth a display
// gives, the colours the tests' own plain BMP reader sees in the .bmp file
// of the same picture, every 16-bit value included; a palette picture keeps
// its indices and colours.
#include "png/png_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reference_bmp.h"

namespace glint {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One pixel format to test: what goes into the DibDescription, and how many colours to make up for
// its table.
struct Depth {
    const char* what;
    std::uint16_t bits;
    std::uint32_t compression;
    // Red, green and blue in that order; left at zero for BI_RGB, where the depth alone fixes the
    // layout.
    std::array<std::uint32_t, 3> masks;
    std::size_t colours;  // table entries, 1 to 8 bpp
};

constexpr Depth kDepths[] = {
    {"32 bpp with bit fields, as a 24-bit display gives",
     32,
     kBiBitfields,
     {0xff0000, 0xff00, 0xff},
     0},
    {"32 bpp BI_RGB", 32, kBiRgb, {}, 0},
    {"24 bpp", 24, kBiRgb, {}, 0},
    {"16 bpp 5-5-5 with bit fields, as a 16-bit display gives",
     16,
     kBiBitfields,
     {0x7c00, 0x3e0, 0x1f},
     0},
    {"16 bpp 5-6-5", 16, kBiBitfields, {0xf800, 0x7e0, 0x1f}, 0},
    {"16 bpp BI_RGB (5-5-5)", 16, kBiRgb, {}, 0},
    {"8 bpp, a full table, as an 8-bit display gives", 8, kBiRgb, {}, 256},
    {"8 bpp, a short table", 8, kBiRgb, {}, 20},
    {"4 bpp", 4, kBiRgb, {}, 16},
    {"1 bpp", 1, kBiRgb, {}, 2},
};

// 256 x 256: at 16 bpp every pixel value once.
constexpr std::int32_t kSide = 256;

// Fills whole rows including their padding, in the size PngPixelsOf expects: stride times height,
// nothing more.
Bytes Rows(const DibDescription& dib) {
    const std::size_t stride = DibStride(dib.width, dib.bitsPerPixel);
    Bytes rows(stride * static_cast<std::size_t>(dib.height));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // i / stride is the row number. At 32 bpp the stride is 1024 and 1024 * 7 is a multiple of
        // 256, so without the row term all rows would be alike and a mix-up of rows would go
        // unseen.
        rows[i] = static_cast<std::uint8_t>((i * 7 + i / stride * 13) & 0xff);
    }
    // Replaces the pattern with the pixel's own number, low byte first: pixel 0x1234 is stored as
    // 34 12. The 256 * 256 pixels thus run through 0 to 0xffff, and the 512-byte rows need no
    // padding.
    if (dib.bitsPerPixel == 16) {
        for (std::size_t i = 0; i < rows.size() / 2; ++i) {
            rows[2 * i] = static_cast<std::uint8_t>(i);
            rows[2 * i + 1] = static_cast<std::uint8_t>(i >> 8);
        }
    }
    return rows;
}

// Runs the same rows through PngPixelsOf and through EncodeBmpFile, then compares the colours
// pixel by pixel. The expected side comes from the tests' own BMP reader, not from the conversion
// under test.
TEST(PngPixels, EachDepthGivesTheColoursOfItsBmpFile) {
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.what);
        DibDescription dib;
        dib.width = kSide;
        dib.height = d.bits == 16 ? kSide : 37;
        dib.bitsPerPixel = d.bits;
        dib.compression = d.compression;
        dib.masks = d.masks;
        for (std::size_t i = 0; i < d.colours; ++i) {
            // Green is 255 - i, so no two entries are alike and a wrong index shows as a wrong
            // colour. Entry 1 is 0x03FE05.
            dib.colourTable.push_back(static_cast<std::uint32_t>(0x10000 * (i * 3 % 256) +
                                                                 0x100 * (255 - i) + i * 5 % 256));
        }
        const Bytes rows = Rows(dib);
        const auto png = PngPixelsOf(dib, rows);
        ASSERT_TRUE(png);
        const Bytes file = EncodeBmpFile(dib, rows);
        const auto bmp = ParseBmpFile(file);
        ASSERT_TRUE(bmp);
        ASSERT_EQ(png->width, dib.width);
        ASSERT_EQ(png->height, dib.height);
        const bool indexed = d.bits <= 8;
        EXPECT_EQ(png->colours, indexed ? PngColours::Indexed8 : PngColours::Bgr24);
        // The rows are packed without padding: 256 pixels take 256 bytes indexed and 768 in
        // colour.
        EXPECT_EQ(png->stride, static_cast<std::size_t>(dib.width) * (indexed ? 1 : 3));
        ASSERT_EQ(png->rows.size(), png->stride * static_cast<std::size_t>(dib.height));
        // Stops after five wrong pixels, since a broken depth would otherwise report tens of
        // thousands.
        int wrong = 0;
        for (std::int32_t y = 0; y < dib.height && wrong < 5; ++y) {
            for (std::int32_t x = 0; x < dib.width && wrong < 5; ++x) {
                const std::uint8_t* p = png->rows.data() +
                                        static_cast<std::size_t>(y) * png->stride +
                                        static_cast<std::size_t>(x) * (indexed ? 1 : 3);
                std::uint32_t seen = 0;
                if (indexed) {
                    // Must end the test on failure, because the next line indexes the palette with
                    // this value.
                    ASSERT_LT(*p, png->palette.size());
                    seen = png->palette[*p];
                } else {
                    // The bytes are blue, green, red; they are put together as 0x00RRGGBB, the
                    // form the palette uses too.
                    seen = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                }
                const std::uint32_t expected = BmpPixel(*bmp, file, x, y);
                if (seen != expected) {
                    ++wrong;
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << seen
                                  << ", expected " << expected;
                }
            }
        }
        if (indexed) {
            // With the 20-colour table the rows also hold indices past its end, so the palette may
            // grow beyond the table but never beyond what the depth can index.
            EXPECT_LE(png->palette.size(), std::size_t{1} << d.bits);
            EXPECT_GE(png->palette.size(), d.colours) << "the whole table, unused entries included";
        } else {
            EXPECT_TRUE(png->palette.empty());
        }
    }
}

TEST(PngPixels, IndicesPastTheTableAreBlackAsTheBmpReaderShowsThem) {
    DibDescription dib;
    dib.width = 4;
    dib.height = 1;
    dib.bitsPerPixel = 4;
    dib.colourTable = {0xff0000, 0x00ff00};
    // At 4 bpp the high half of a byte is the left pixel, so 0x01 gives 0, 1 and 0x9f gives 9, 15;
    // the two zeros pad the row to four bytes.
    const Bytes rows = {0x01, 0x9f, 0, 0};  // indices 0, 1, 9, 15
    const auto png = PngPixelsOf(dib, rows);
    ASSERT_TRUE(png);
    // One byte per pixel, whatever the depth was, and the padding is gone.
    EXPECT_EQ(png->rows, (Bytes{0, 1, 9, 15}));
    ASSERT_EQ(png->palette.size(), 16u) << "as far as the highest index used";
    EXPECT_EQ(png->palette[0], 0xff0000u);
    EXPECT_EQ(png->palette[1], 0x00ff00u);
    EXPECT_EQ(png->palette[9], 0u);
    EXPECT_EQ(png->palette[15], 0u);
}

TEST(PngPixels, TheTopRowComesFirst) {
    DibDescription dib;
    dib.width = 1;
    dib.height = 3;
    dib.bitsPerPixel = 24;
    // Stored bottom-up: blue, green, red from the bottom.
    const Bytes rows = {0xff, 0, 0, 0, 0, 0xff, 0, 0, 0, 0, 0xff, 0};
    const auto png = PngPixelsOf(dib, rows);
    ASSERT_TRUE(png);
    // The stored rows come out in reverse: red, green, blue, three bytes each, without the padding
    // byte that ended each stored row.
    EXPECT_EQ(png->rows, (Bytes{0, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0}));
}

TEST(PngPixels, WhatTheBmpWriterCannotCarryIsRefused) {
    DibDescription dib;
    dib.width = 2;
    dib.height = 2;
    dib.bitsPerPixel = 24;
    // Two pixels take 6 bytes, padded to 8, so two rows are 16 bytes. Only that exact size is
    // accepted; 15 and 20 are both refused.
    const Bytes rows(DibStride(2, 24) * 2);
    EXPECT_TRUE(PngPixelsOf(dib, rows));
    EXPECT_FALSE(PngPixelsOf(dib, Bytes(rows.size() - 1))) << "a row short";
    EXPECT_FALSE(PngPixelsOf(dib, Bytes(rows.size() + 4))) << "a row long";
    DibDescription zero = dib;
    zero.width = 0;
    EXPECT_FALSE(PngPixelsOf(zero, {}));
    DibDescription tableless = dib;
    tableless.bitsPerPixel = 8;
    // The rows have the right size for 8 bpp, so the empty colour table is the only reason left to
    // refuse.
    EXPECT_FALSE(PngPixelsOf(tableless, Bytes(DibStride(2, 8) * 2))) << "8 bpp without colours";
    DibDescription badMasks = dib;
    badMasks.bitsPerPixel = 16;
    badMasks.compression = kBiBitfields;
    // The masks do not overlap, but the red one falls into two separate groups of bits, 0xf000 and
    // 0x00f0, and a channel has to be one unbroken run.
    badMasks.masks = {0xf0f0, 0x0f00, 0x000f};
    EXPECT_FALSE(PngPixelsOf(badMasks, Bytes(DibStride(2, 16) * 2)));
}

}  // namespace
}  // namespace glint
