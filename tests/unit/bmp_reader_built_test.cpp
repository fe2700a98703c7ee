// The viewer's BMP decoder on small files made here, for what the public
// suite lacks: the rarer headers and depths, bit masks of every width, RLE
// escapes at the picture's edges, hostile sizes and offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bmp/bmp_reader.h"
#include "tests/support/reference_bmp.h"
#include "tests/unit/bmp_problem_print.h"

// The cases name only the fields they change; GCC 12 takes the rest, left to
// their default member initializers, for forgotten ones.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace glint {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// A .bmp file, field by field. The masks go after a 40-byte header and inside
// the longer ones; colours are 0xRRGGBB, three bytes each after a 12-byte
// header, else four.
struct Bmp {
    // Written as given, and it picks the layout: 12 gives a core header with 16-bit sizes and no
    // compression, colour count or masks; any other value gives the 32-bit fields, cut or filled
    // with zeros to this length.
    std::uint32_t headerSize = 40;
    std::int32_t width = 2;
    std::int32_t height = 1;
    std::uint32_t planes = 1;
    std::uint32_t bits = 8;
    std::uint32_t compression = 0;
    // Only the number in the header; the entries stored are those in colours, and a case may make
    // the two disagree. 0 stands for the full table of the depth, 256 entries at 8 bpp.
    std::uint32_t coloursUsed = 0;
    // Red, green, blue, then alpha if there is one. After a 40-byte header each mask moves the
    // colours and the pixels on by four bytes.
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> colours;
    Bytes pixels;
    // Changes the header's field alone: the pixel bytes stay straight after the colours whatever
    // it says, so 40 or 0xffffffff gives a file that points to the wrong place.
    std::optional<std::uint32_t> pixelOffset;  // default: straight after the colours

    // Puts the info header, masks and colours in one buffer first, because the file size and the
    // pixel offset in the 14-byte file header depend on its length. Four colours after a 40-byte
    // header give an offset of 14 + 40 + 16 = 70 and, with four pixel bytes, a file of 74. Nothing
    // is checked, and the pixels go in as they stand, so a case supplies its own row padding.
    Bytes Build() const {
        Bytes info;
        AppendLe32(info, headerSize);
        if (headerSize == 12) {
            AppendLe16(info, static_cast<std::uint32_t>(width));
            AppendLe16(info, static_cast<std::uint32_t>(height));
            AppendLe16(info, planes);
            AppendLe16(info, bits);
        } else {
            AppendLe32(info, static_cast<std::uint32_t>(width));
            AppendLe32(info, static_cast<std::uint32_t>(height));
            AppendLe16(info, planes);
            AppendLe16(info, bits);
            // The fields from biCompression on, in BITMAPINFOHEADER order. The image size stays 0
            // even for RLE, so the header does not tell the decoder where a stream ends.
            for (std::uint32_t v : {compression, 0u, 2835u, 2835u, coloursUsed, 0u}) AppendLe32(info, v);
            for (std::uint32_t m : masks) AppendLe32(info, m);
            // Cuts a short OS/2 header after the fields it has room for and fills a long one with
            // zeros behind the masks. The floor of 16 keeps the bit count in the file even when
            // the stated size is 15. A 40-byte header is left alone, since the resize would cut
            // off the masks that follow it.
            if (headerSize != 40) info.resize(std::max<std::size_t>(headerSize, 16), 0);
        }
        info.resize(std::max<std::size_t>(info.size(), headerSize), 0);
        for (std::uint32_t c : colours) {
            info.push_back(static_cast<std::uint8_t>(c));
            info.push_back(static_cast<std::uint8_t>(c >> 8));
            info.push_back(static_cast<std::uint8_t>(c >> 16));
            if (headerSize != 12) info.push_back(0);
        }
        Bytes file = {'B', 'M'};
        AppendLe32(file, static_cast<std::uint32_t>(14 + info.size() + pixels.size()));
        AppendLe32(file, 0);
        AppendLe32(file, pixelOffset.value_or(static_cast<std::uint32_t>(14 + info.size())));
        file.insert(file.end(), info.begin(), info.end());
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    }
};

// Index 0 is grey, not black, so a pixel of colour 0 can be told from one past the table (opaque
// black) and from one that RLE skipped (transparent).
constexpr std::uint32_t kGrey = 0x111111;
constexpr std::uint32_t kRed = 0xff0000;
constexpr std::uint32_t kGreen = 0x00ff00;
constexpr std::uint32_t kBlue = 0x0000ff;
const std::vector<std::uint32_t> kFour = {kGrey, kRed, kGreen, kBlue};

// Opaque forms, as the decoder gives them.
constexpr std::uint32_t G = 0xff111111;
constexpr std::uint32_t R = 0xffff0000;
constexpr std::uint32_t N = 0xff00ff00;
constexpr std::uint32_t B = 0xff0000ff;
constexpr std::uint32_t K = 0xff000000;  // black: an index past the table
constexpr std::uint32_t T = 0x00000000;  // transparent: skipped by RLE

struct Case {
    const char* what;
    Bmp bmp;
    BmpProblem problem;
    Pixels pixels;  // top row first, when decoded
};

// Builds each file, decodes it and compares problem, size and pixels. A failed ASSERT leaves the
// whole function, so a wrong problem keeps the later cases from running, while a wrong pixel only
// marks its own case.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.bmp.Build();
        const BmpDecodeResult result = DecodeBmp(file);
        ASSERT_EQ(result.problem, c.problem);
        ASSERT_EQ(result.picture.has_value(), c.problem == BmpProblem::None);
        if (!result.picture) continue;
        EXPECT_EQ(result.picture->width, c.bmp.width);
        // A top-down picture has a negative height in the file and a positive one when decoded.
        // The negation is reached only for a decoded picture, so a refused file with the most
        // negative height, which has no positive counterpart in 32 bits, does not get here.
        EXPECT_EQ(result.picture->height, c.bmp.height < 0 ? -c.bmp.height : c.bmp.height);
        EXPECT_EQ(result.picture->pixels, c.pixels);
    }
}

// Pixels are packed from the high bits down: 0x1b is 00 01 10 11, indices 0 to 3. The compression
// code depends on the header: 3 and 4 in a 64-byte header are Huffman and RLE24, not bit fields
// and JPEG. A table cut short by the pixel offset still serves with the entries it has, but one
// that runs past the end of the file is refused: four entries from 54 on need 70 bytes, and that
// file has 62. The last row may lack its padding: at 1 x 2 the pixels need 4 + 1 = 5 bytes.
TEST(BmpReaderBuiltTest, HeadersAndDepthsTheSuiteLacks) {
    // clang-format off
    RunCases({
        {"2 bpp, four colours in a byte",
         {.width = 5, .bits = 2, .colours = kFour, .pixels = {0x1b, 0x80, 0, 0}}, BmpProblem::None,
         {G, R, N, B, N}},
        {"1 bpp across a byte boundary",
         {.width = 9, .bits = 1, .colours = {kGrey, kRed}, .pixels = {0xaa, 0x80, 0, 0}},
         BmpProblem::None, {R, G, R, G, R, G, R, G, R}},
        {"4 bpp, odd width",
         {.width = 3, .bits = 4, .colours = kFour, .pixels = {0x12, 0x30, 0, 0}}, BmpProblem::None,
         {R, N, B}},
        {"bottom-up rows",
         {.height = 2, .colours = kFour, .pixels = {0, 1, 0, 0, 2, 3, 0, 0}}, BmpProblem::None,
         {N, B, G, R}},
        {"top-down rows",
         {.height = -2, .colours = kFour, .pixels = {0, 1, 0, 0, 2, 3, 0, 0}}, BmpProblem::None,
         {G, R, N, B}},
        {"OS/2 1.x core header, three-byte colours",
         {.headerSize = 12, .height = 2, .colours = kFour, .pixels = {0, 1, 0, 0, 2, 3, 0, 0}},
         BmpProblem::None, {N, B, G, R}},
        {"core header at 24 bpp",
         {.headerSize = 12, .width = 1, .bits = 24, .pixels = {0x11, 0x22, 0x33, 0}},
         BmpProblem::None, {0xff332211}},
        {"OS/2 2.x 16-byte header",
         {.headerSize = 16, .colours = kFour, .pixels = {3, 1, 0, 0}}, BmpProblem::None, {B, R}},
        {"OS/2 2.x 64-byte header",
         {.headerSize = 64, .colours = kFour, .pixels = {2, 0, 0, 0}}, BmpProblem::None, {N, G}},
        {"OS/2 2.x Huffman 1D",
         {.headerSize = 64, .bits = 1, .compression = 3, .colours = {kGrey, kRed},
          .pixels = {0, 0, 0, 0}},
         BmpProblem::UnsupportedCompression, {}},
        {"OS/2 2.x RLE24",
         {.headerSize = 64, .bits = 24, .compression = 4, .pixels = {0, 1}},
         BmpProblem::UnsupportedCompression, {}},
        {"colour index past a short table is black",
         {.width = 4, .coloursUsed = 2, .colours = {kRed, kGreen}, .pixels = {0, 1, 5, 255}},
         BmpProblem::None, {R, N, K, K}},
        {"table cut short by the pixel offset",
         {.width = 4, .coloursUsed = 4, .colours = {kRed, kGreen}, .pixels = {0, 1, 2, 3}},
         BmpProblem::None, {R, N, K, K}},
        {"more colours than the depth, stored: the first two serve",
         {.width = 2, .bits = 1, .coloursUsed = 3, .colours = {kRed, kGreen, kBlue},
          .pixels = {0x40, 0, 0, 0}},
         BmpProblem::None, {R, N}},
        {"more colours than the depth, not stored",
         {.bits = 1, .coloursUsed = 1000, .colours = {kRed, kGreen}, .pixels = {0, 0, 0, 0}},
         BmpProblem::BadColourCount, {}},
        {"last row's padding left off",
         {.width = 1, .height = 2, .colours = kFour, .pixels = {1, 0, 0, 0, 2}}, BmpProblem::None,
         {N, R}},
        {"a pixel byte missing",
         {.bits = 24, .pixels = {1, 2, 3, 4, 5}}, BmpProblem::Truncated, {}},
        {"pixels inside the header",
         {.colours = kFour, .pixels = {0, 0, 0, 0}, .pixelOffset = 40},
          BmpProblem::BadPixelOffset, {}},
        {"pixels where the colours should be",
         {.colours = {}, .pixels = {0, 0, 0, 0}}, BmpProblem::NoColourTable, {}},
        {"pixels where the colours should be, after a core header",
         {.headerSize = 12, .colours = {}, .pixels = {0, 0, 0, 0}}, BmpProblem::NoColourTable, {}},
        {"pixels past the end",
         {.coloursUsed = 4, .colours = kFour, .pixels = {0, 0, 0, 0}, .pixelOffset = 0xffffffff},
          BmpProblem::Truncated, {}},
        {"colour table cut by the end of the file",
         {.coloursUsed = 4, .colours = {kRed, kGreen}, .pixelOffset = 54 + 16},
         BmpProblem::TruncatedColourTable, {}},
    });
    // clang-format on
}

// A channel is taken out by its mask and spread over 0..255. In 5-6-5 the pixel 0x8410 holds 16,
// 32 and 16, which give 0x84, 0x82 and 0x84; a 10-bit 0x1ff leaves 0x7f. Alpha counts only with
// bit fields and a fourth mask. If it is zero in every pixel the picture is opaque, but beside a
// pixel of 0x80, as in the V5 case, a zero stays transparent. The files with bad masks have no
// pixel bytes, so the masks have to be reported ahead of the missing pixels.
TEST(BmpReaderBuiltTest, BitMasksOfEveryWidth) {
    // clang-format off
    RunCases({
        {"16 bpp BI_RGB is 5-5-5",
         {.bits = 16, .pixels = {0xff, 0x7f, 0x21, 0x04}}, BmpProblem::None,
         {0xffffffff, 0xff080808}},
        {"32 bpp BI_RGB: the fourth byte is not alpha",
         {.bits = 32, .pixels = {0x11, 0x22, 0x33, 0x00, 0x11, 0x22, 0x33, 0x80}}, BmpProblem::None,
         {0xff332211, 0xff332211}},
        {"BI_RGB in a V5 header with an alpha mask: no alpha",
         {.headerSize = 124, .width = 1, .bits = 32, .masks = {0xff0000, 0xff00, 0xff, 0xff000000},
          .pixels = {0x11, 0x22, 0x33, 0x80}},
         BmpProblem::None, {0xff332211}},
        {"5-6-5: five and six bits spread to 0..255",
         {.width = 3, .bits = 16, .compression = 3, .masks = {0xf800, 0x7e0, 0x1f},
          .pixels = {0xff, 0xff, 0x00, 0xf8, 0x10, 0x84, 0, 0}},
         BmpProblem::None, {0xffffffff, 0xffff0000, 0xff848284}},
        {"1-bit channels are 0 or 255",
         {.bits = 16, .compression = 3, .masks = {0x4, 0x2, 0x1}, .pixels = {0x05, 0, 0x02, 0}},
         BmpProblem::None, {0xffff00ff, 0xff00ff00}},
        {"10-bit channels keep their top eight bits",
         {.width = 1, .bits = 32, .compression = 3, .masks = {0x3ff00000, 0xffc00, 0x3ff},
          .pixels = {0xff, 0x01, 0xf8, 0x3f}},
         BmpProblem::None, {0xffff807f}},
        {"a 32-bit wide mask",
         {.bits = 32, .compression = 3, .masks = {0xffffffff, 0, 0},
          .pixels = {0, 0, 0, 0x80, 0xff, 0xff, 0xff, 0x7f}},
         BmpProblem::None, {0xff800000, 0xff7f0000}},
        {"alpha from a V5 header",
         {.headerSize = 124, .bits = 32, .compression = 3,
          .masks = {0xff0000, 0xff00, 0xff, 0xff000000},
          .pixels = {0x33, 0x22, 0x11, 0x80, 0x33, 0x22, 0x11, 0x00}},
         BmpProblem::None, {0x80112233, 0x00112233}},
        {"alpha from a V4 header",
         {.headerSize = 108, .width = 1, .bits = 32, .compression = 3,
          .masks = {0xff, 0xff00, 0xff0000, 0xff000000}, .pixels = {0x33, 0x22, 0x11, 0x40}},
         BmpProblem::None, {0x40332211}},
        {"alpha from a V3 header, 4-4-4-4",
         {.headerSize = 56, .width = 1, .bits = 16, .compression = 3,
          .masks = {0xf00, 0xf0, 0xf, 0xf000}, .pixels = {0x00, 0x8f}},
         BmpProblem::None, {0x88ff0000}},
        {"V2 header: masks without alpha",
         {.headerSize = 52, .width = 1, .bits = 16, .compression = 3,
          .masks = {0xf800, 0x7e0, 0x1f},
          .pixels = {0x1f, 0x00, 0, 0}},
         BmpProblem::None, {0xff0000ff}},
        {"BI_ALPHABITFIELDS: four masks after the header",
         {.width = 1, .bits = 16, .compression = 6, .masks = {0xf00, 0xf0, 0xf, 0xf000},
          .pixels = {0xf0, 0x30}},
         BmpProblem::None, {0x3300ff00}},
        {"an alpha mask with every alpha zero: opaque",
         {.headerSize = 124, .bits = 32, .compression = 3,
          .masks = {0xff0000, 0xff00, 0xff, 0xff000000},
          .pixels = {0x33, 0x22, 0x11, 0, 1, 2, 3, 0}},
         BmpProblem::None, {0xff112233, 0xff030201}},
        {"overlapping masks", {.bits = 16, .compression = 3, .masks = {0xff00, 0xff0, 0xf}},
         BmpProblem::BadMasks, {}},
        {"a mask with a gap", {.bits = 16, .compression = 3, .masks = {0xf00f, 0xf0, 0xf00}},
         BmpProblem::BadMasks, {}},
        {"a mask past the pixel", {.bits = 16, .compression = 3, .masks = {0x1f0000, 0x7e0, 0x1f}},
         BmpProblem::BadMasks, {}},
        {"no colour mask at all", {.bits = 32, .compression = 3, .masks = {0, 0, 0}},
         BmpProblem::BadMasks, {}},
        {"masks cut off by the end of the file", {.bits = 16, .compression = 3, .masks = {0xf800}},
         BmpProblem::TruncatedHeader, {}},
    });
    // clang-format on
}

// These cases also fix which problem is reported when a file has several. JPEG and PNG come with 0
// bpp, which is a bad bit count when uncompressed, so the bit count cannot be judged without the
// compression. The 3 bpp file has no colour table either, yet its bit count is what is named. The
// most negative height has to be refused before its sign is turned, since 2147483648 does not fit
// in 32 signed bits.
TEST(BmpReaderBuiltTest, HeaderFieldsOutOfRange) {
    // One stored row at the default size: 2 pixels of 8 bits and 2 bytes of padding.
    const Bytes px = {0, 0, 0, 0};
    // clang-format off
    RunCases({
        {"header size 15", {.headerSize = 15, .pixels = px}, BmpProblem::BadHeaderSize, {}},
        {"header size 65", {.headerSize = 65, .pixels = px}, BmpProblem::BadHeaderSize, {}},
        {"header size 66", {.headerSize = 66, .pixels = px}, BmpProblem::BadHeaderSize, {}},
        {"no planes", {.planes = 0, .colours = kFour, .pixels = px}, BmpProblem::BadPlanes, {}},
        {"two planes", {.planes = 2, .colours = kFour, .pixels = px}, BmpProblem::BadPlanes, {}},
        {"0 bpp uncompressed", {.bits = 0, .pixels = px}, BmpProblem::BadBitCount, {}},
        {"3 bpp", {.bits = 3, .pixels = px}, BmpProblem::BadBitCount, {}},
        {"64 bpp", {.bits = 64, .pixels = px}, BmpProblem::BadBitCount, {}},
        {"unknown compression", {.compression = 7, .colours = kFour, .pixels = px},
         BmpProblem::BadCompression, {}},
        {"huge compression code", {.compression = 0x80000001, .colours = kFour, .pixels = px},
         BmpProblem::BadCompression, {}},
        {"JPEG inside", {.bits = 0, .compression = 4, .pixels = {0xff, 0xd8, 0xff, 0xe0}},
         BmpProblem::UnsupportedJpeg, {}},
        {"PNG inside", {.bits = 0, .compression = 5, .pixels = {0x89, 'P', 'N', 'G'}},
         BmpProblem::UnsupportedPng, {}},
        {"CMYK", {.bits = 32, .compression = 11, .pixels = px},
         BmpProblem::UnsupportedCompression, {}},
        {"RLE8 at 4 bpp", {.bits = 4, .compression = 1, .colours = kFour, .pixels = px},
         BmpProblem::CompressionMismatch, {}},
        {"RLE4 at 8 bpp", {.bits = 8, .compression = 2, .colours = kFour, .pixels = px},
         BmpProblem::CompressionMismatch, {}},
        {"bit fields at 24 bpp",
         {.bits = 24, .compression = 3, .masks = {0xff0000, 0xff00, 0xff}, .pixels = px},
         BmpProblem::CompressionMismatch, {}},
        {"zero width", {.width = 0, .colours = kFour, .pixels = px}, BmpProblem::BadDimensions, {}},
        {"negative width", {.width = -2, .colours = kFour, .pixels = px},
         BmpProblem::BadDimensions, {}},
        {"zero height", {.height = 0, .colours = kFour, .pixels = px},
         BmpProblem::BadDimensions, {}},
        {"most negative height",
         {.height = std::numeric_limits<std::int32_t>::min(), .colours = kFour, .pixels = px},
         BmpProblem::BadDimensions, {}},
        {"zero width in a core header",
         {.headerSize = 12, .width = 0, .colours = kFour, .pixels = px},
         BmpProblem::BadDimensions, {}},
        // Either would need 10 billion pixels: refused from the header alone,
        // before anything is allocated or read.
        {"100000 x 100000 at 1 bpp",
         {.width = 100000, .height = 100000, .bits = 1, .colours = {kRed, kGreen}, .pixels = px},
         BmpProblem::TooLarge, {}},
        {"100000 x 100000 in RLE8, one end-of-bitmap code",
         {.width = 100000, .height = -100000, .compression = 1, .colours = kFour, .pixels = {0, 1}},
         BmpProblem::TooLarge, {}},
    });
    // clang-format on
}

// An OS/2 2.x header may end anywhere from its bit count on: the bytes it
// leaves out are zero, so up to 32 bytes the colour count is absent and the
// whole table counts; from 33 on its low byte, 2, is there.
TEST(BmpReaderBuiltTest, Os2HeadersOfEveryLengthFrom16To64) {
    for (std::uint32_t length = 16; length <= 64; ++length) {
        if (length == 40 || length == 52 || length == 56) continue;  // the Windows headers
        SCOPED_TRACE("header of " + std::to_string(length) + " bytes");
        const Bmp bmp = {.headerSize = length, .width = 4, .coloursUsed = 2, .colours = kFour,
                         .pixels = {0, 1, 2, 3}};
        const BmpDecodeResult result = DecodeBmp(bmp.Build());
        ASSERT_EQ(result.problem, BmpProblem::None);
        const Pixels all = {G, R, N, B};
        // Indices 2 and 3 lie past a count of 2 and come out black, though their entries are in
        // the file.
        const Pixels two = {G, R, K, K};
        // The fields before the colour count take 4 + 4 + 4 + 2 + 2 + 4 * 4 = 32 bytes, hence the
        // limit.
        EXPECT_EQ(result.picture->pixels, length > 32 ? two : all);
    }
}

// The cap counts pixels and includes its own value: 4 x 3 = 12 passes at 12 and fails at 11. The
// wide picture is over by one pixel in a single row; its 3 bytes of padding do not count.
TEST(BmpReaderBuiltTest, ThePixelCapIsExact) {
    const Bmp fits = {.width = 4, .height = 3, .colours = kFour, .pixels = Bytes(12, 1)};
    EXPECT_EQ(DecodeBmp(fits.Build(), 12).problem, BmpProblem::None);
    EXPECT_EQ(DecodeBmp(fits.Build(), 11).problem, BmpProblem::TooLarge);
    const Bmp wide = {.width = 13, .height = 1, .colours = kFour, .pixels = Bytes(16, 1)};
    EXPECT_EQ(DecodeBmp(wide.Build(), 12).problem, BmpProblem::TooLarge);
}

TEST(BmpReaderBuiltTest, ShortAndForeignFiles) {
    // 74 bytes: file header to 14, info header to 54, colours to 70, then one row of 4. The cuts
    // below fall after the file header, inside the info header, inside the table and right before
    // the pixels. A lone B agrees with the signature as far as it goes, so it counts as cut short,
    // not as foreign.
    const Bytes header = Bmp{.colours = kFour, .pixels = {0, 0, 0, 0}}.Build();
    struct Short {
        const char* what;
        Bytes file;
        BmpProblem problem;
    } const cases[] = {
        {"zero bytes", {}, BmpProblem::Empty},
        {"one B", {'B'}, BmpProblem::TruncatedHeader},
        {"another signature", {'M', 'B', 0, 0}, BmpProblem::NotBmp},
        {"a PNG named .bmp", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, BmpProblem::NotBmp},
        {"file header only", Bytes(header.begin(), header.begin() + 14),
         BmpProblem::TruncatedHeader},
        {"info header cut", Bytes(header.begin(), header.begin() + 30),
         BmpProblem::TruncatedHeader},
        {"colour table cut", Bytes(header.begin(), header.begin() + 60),
         BmpProblem::TruncatedColourTable},
        {"no pixels", Bytes(header.begin(), header.end() - 4), BmpProblem::Truncated},
    };
    for (const Short& c : cases) {
        EXPECT_EQ(DecodeBmp(c.file).problem, c.problem) << c.what;
    }
}

// RLE8 at 4 x 2 unless said otherwise: colours 0 grey, 1 red, 2 green, 3 blue.
Bmp Rle8(Bytes stream, std::int32_t height = 2) {
    return {.width = 4,
            .height = height,
            .compression = 1,
            .colours = kFour,
            .pixels = std::move(stream)};
}

// A pair is a count and an index, or 0 and an escape: 0 ends the line, 1 the picture, 2 is a
// delta, 3 or more an absolute run padded to an even length. Rows go bottom to top: in the delta
// case red lands at x 0, the next x is 1, the delta adds 2 and one row, and blue lands top right.
// A run past the right edge is cut and does not wrap, while a delta or run outside the picture's
// rows is an error. In RLE4 a byte holds two indices: 5, 0x12 gives 1 2 1 2 1.
TEST(BmpReaderBuiltTest, RleEscapesAndEdges) {
    // clang-format off
    RunCases({
        {"RLE8 runs, end of line, an absolute run",
         Rle8({3, 1, 1, 2, 0, 0, 0, 3, 2, 1, 3, 0, 1, 0, 0, 1}), BmpProblem::None,
         {N, R, B, G, R, R, R, N}},
        {"a delta skips pixels, which stay transparent",
         Rle8({1, 1, 0, 2, 2, 1, 1, 3, 0, 1}), BmpProblem::None, {T, T, T, B, R, T, T, T}},
        {"a run past the row is cut at its end",
         Rle8({6, 1, 0, 0, 2, 2, 0, 1}), BmpProblem::None, {N, N, T, T, R, R, R, R}},
        {"an absolute run past the row is cut at its end",
         Rle8({0, 5, 1, 1, 1, 1, 2, 0, 0, 0, 1, 3, 0, 1}), BmpProblem::None,
         {B, T, T, T, R, R, R, R}},
        {"no end-of-bitmap code after the last row",
         Rle8({4, 1, 0, 0, 4, 2}), BmpProblem::None, {N, N, N, N, R, R, R, R}},
        {"no end-of-bitmap code after an end of line past the last row",
         Rle8({4, 1, 0, 0, 4, 2, 0, 0}), BmpProblem::None, {N, N, N, N, R, R, R, R}},
        {"top-down RLE8 fills the top row first",
         Rle8({4, 1, 0, 0, 4, 2, 0, 1}, -2), BmpProblem::None, {R, R, R, R, N, N, N, N}},
        {"a delta past the right edge", Rle8({0, 2, 5, 0, 0, 1}), BmpProblem::RleOutOfBounds, {}},
        {"a delta past the top", Rle8({0, 2, 0, 3, 0, 1}), BmpProblem::RleOutOfBounds, {}},
        {"a run on a row past the picture",
         Rle8({0, 0, 0, 0, 1, 1, 0, 1}), BmpProblem::RleOutOfBounds, {}},
        {"an absolute run on a row past the picture",
         Rle8({0, 0, 0, 0, 0, 3, 1, 1, 1, 0}), BmpProblem::RleOutOfBounds, {}},
        {"the stream ends with rows to come", Rle8({4, 1}), BmpProblem::Truncated, {}},
        {"the stream ends inside a delta", Rle8({0, 2, 1}), BmpProblem::Truncated, {}},
        {"the stream ends inside an absolute run", Rle8({0, 4, 1, 1}), BmpProblem::Truncated, {}},
        {"the stream ends after a count", Rle8({4, 1, 4}), BmpProblem::Truncated, {}},
        {"RLE4: alternating runs and absolute runs with padding",
         {.width = 5, .height = 2, .bits = 4, .compression = 2, .colours = kFour,
          .pixels = {5, 0x12, 0, 0, 0, 5, 0x12, 0x31, 0x20, 0, 0, 1}},
         BmpProblem::None, {R, N, B, R, N, R, N, R, N, R}},
        {"RLE4: an odd absolute run in whole bytes",
         {.width = 5, .bits = 4, .compression = 2, .colours = kFour,
          .pixels = {0, 3, 0x12, 0x30, 2, 0x00, 0, 1}},
         BmpProblem::None, {R, N, B, G, G}},
    });
    // clang-format on
}

// The viewer shows the program's own captures as the tests' plain reader
// reads them, at every depth a display gives. (How fast: bench/viewer.)
TEST(BmpReaderBuiltTest, TheProgramsOwnCapturesDecodeAsWritten) {
    struct Depth {
        const char* what;
        std::uint16_t bits;
        std::uint32_t compression;
        // Red, green, blue. Empty braces give three zeros, for the depths whose layout is fixed or
        // comes from a table.
        std::array<std::uint32_t, 3> masks;
    } const depths[] = {
        {"32 bpp", 32, kBiBitfields, {0xff0000, 0xff00, 0xff}},
        {"32 bpp, no masks", 32, kBiRgb, {}},
        {"32 bpp, other masks", 32, kBiBitfields, {0xff, 0xff00, 0xff0000}},
        {"16 bpp 5-6-5", 16, kBiBitfields, {0xf800, 0x7e0, 0x1f}},
        {"16 bpp 5-5-5", 16, kBiBitfields, {0x7c00, 0x3e0, 0x1f}},
        {"24 bpp", 24, kBiRgb, {}},
        {"8 bpp", 8, kBiRgb, {}},
    };
    for (const Depth& d : depths) {
        SCOPED_TRACE(d.what);
        DibDescription dib{640, 480, d.bits, d.compression, d.masks, {}};
        if (d.bits == 8) {
            // The factor is odd, so the 256 colours still differ from one another after the cut to
            // 24 bits, and a wrong index shows as a wrong colour. Without the cut, 255 * 0x030507
            // would reach into the top byte.
            for (std::uint32_t i = 0; i < 256; ++i)
                dib.colourTable.push_back(i * 0x030507u & 0xffffff);
        }
        Bytes rows(DibStride(640, d.bits) * 480);
        // At 32 bpp a row is 2560 bytes, ten times 256, so i * 31 alone would make all rows alike
        // and a mixed-up row order would pass. The second term grows by 4 from one such row to the
        // next and tells neighbours apart.
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<std::uint8_t>(i * 31 + i / 640);
        const Bytes file = EncodeBmpFile(dib, rows);
        const auto parsed = ParseBmpFile(file);
        // The comparison below dereferences the parsed headers, so a file the plain reader refuses
        // has to end the test here.
        ASSERT_TRUE(parsed);
        const BmpDecodeResult result = DecodeBmp(file);
        ASSERT_TRUE(result.picture);
        for (std::int32_t y = 0; y < 480; ++y) {
            for (std::int32_t x = 0; x < 640; ++x) {
                // The plain reader gives 0x00RRGGBB and the decoder opaque pixels, so the alpha is
                // put in by hand. At 32 bpp the fourth byte holds bytes of the pattern, which must
                // not come out as alpha. The ASSERT stops at the first wrong pixel; there are
                // 307200 to a picture.
                ASSERT_EQ(result.picture->pixels[static_cast<std::size_t>(y * 640 + x)],
                          0xff000000 | BmpPixel(*parsed, file, x, y))
                    << x << ", " << y;
            }
        }
    }
}

TEST(BmpReaderBuiltTest, EveryProblemHasItsOwnText) {
    std::vector<std::wstring> seen;
    // Goes by number, so it needs the problems to run without gaps from 1 to Stopped; one added
    // after Stopped would not be looked at.
    for (int i = 1; i <= static_cast<int>(BmpProblem::Stopped); ++i) {
        const std::wstring text(BmpProblemText(static_cast<BmpProblem>(i)));
        SCOPED_TRACE(i);
        // Has to end the test: text.back() below is undefined for an empty string.
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text[0] >= L'a' && text[0] <= L'z') << "follows the file's name and a colon";
        EXPECT_NE(text.back(), L'.');
        EXPECT_EQ(std::find(seen.begin(), seen.end(), text), seen.end()) << "same text twice";
        seen.push_back(text);
    }
    EXPECT_EQ(BmpProblemText(BmpProblem::None), L"");
    EXPECT_EQ(BmpProblemText(BmpProblem::Truncated), L"the file ends before its pixels");
    EXPECT_EQ(BmpProblemText(BmpProblem::NotBmp), L"it is not a bitmap file");
    // BmpProblemText gets only the problem, so the 64 is part of the wording and does not follow a
    // smaller cap handed to DecodeBmp.
    EXPECT_EQ(BmpProblemText(BmpProblem::TooLarge), L"its picture is larger than 64 megapixels");
    EXPECT_EQ(BmpProblemText(BmpProblem::NoColourTable),
              L"its pixels start right after its header, leaving no room for its colour table");
    EXPECT_EQ(BmpProblemText(BmpProblem::UnsupportedJpeg),
              L"it holds a JPEG picture, which the viewer does not show");
}

}  // namespace
}  // namespace glint
