// The viewer's BMP decoder against the public BMP suite (tests/fixtures/bmp):
// good files against their reference PNGs, decoded by libpng; questionable
// and bad files as decided, each decision with its reason; and every file cut
// short at many lengths, in exactly-sized buffers so that a read past the end
// is caught by the sanitized build.
#include "bmp/bmp_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tests/unit/bmp_problem_print.h"

namespace glint {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string FixturePath(const std::string& name) {
    return std::string(GLINT_FIXTURE_DIR) + "/bmp/" + name;
}

Bytes ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A reference rendering in the decoder's own form, 0xAARRGGBB top-down.
struct Reference {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

Reference ReadPng(const std::string& name) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Reference ref;
    if (!png_image_begin_read_from_file(&image, FixturePath(name).c_str())) return ref;
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    std::vector<std::uint32_t> pixels(std::size_t{image.width} * image.height);
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ref.width = static_cast<std::int32_t>(image.width);
        ref.height = static_cast<std::int32_t>(image.height);
        ref.pixels = std::move(pixels);
    }
    png_image_free(&image);
    return ref;
}

int Channel(std::uint32_t pixel, int i) {
    return static_cast<int>((pixel >> (8 * i)) & 0xff);
}

// Compares colours and reports the first few pixels that differ by more than
// `tolerance` in any colour channel. With `opaqueOnly`, pixels that the
// decoder left fully transparent (skipped by an RLE stream) are not compared
// but must be 0.
void ExpectLooksLike(const DecodedBmp& picture, const Reference& ref, int tolerance,
                     bool opaqueOnly = false) {
    ASSERT_FALSE(ref.pixels.empty()) << "reference PNG not read";
    ASSERT_EQ(picture.width, ref.width);
    ASSERT_EQ(picture.height, ref.height);
    int reported = 0;
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < ref.pixels.size() && reported < 5; ++i) {
        const std::uint32_t got = picture.pixels[i];
        if (opaqueOnly && (got >> 24) == 0) {
            EXPECT_EQ(got, 0u) << "skipped pixel " << i;
            ++skipped;
            continue;
        }
        bool same = Channel(got, 3) == 0xff;
        for (int c = 0; c < 3; ++c)
            same = same && std::abs(Channel(got, c) - Channel(ref.pixels[i], c)) <= tolerance;
        if (!same) {
            ++reported;
            ADD_FAILURE() << "pixel (" << i % static_cast<std::size_t>(ref.width) << ", "
                          << i / static_cast<std::size_t>(ref.width) << "): got " << std::hex << got
                          << ", reference " << ref.pixels[i];
        }
    }
    if (opaqueOnly) {
        EXPECT_GT(skipped, 0u) << "the stream skips pixels";
    }
}

DecodedBmp DecodeFixture(const std::string& name) {
    const BmpDecodeResult result = DecodeBmp(ReadFixture(name));
    EXPECT_EQ(result.problem, BmpProblem::None) << name;
    return result.picture.value_or(DecodedBmp{});
}

// What a file is meant to look like. The suite's references of the 8-bit
// pictures were made from a palette one level off in some entries (measured:
// never more than one), and the 10-bit channels' top bits round the other way
// in places; everything else matches exactly.
struct LookCase {
    const char* bmp;
    const char* png;
    int tolerance;
};

// clang-format off
constexpr LookCase kGoodFiles[] = {
    {"g/pal1.bmp", "html/pal1.png", 0},
    {"g/pal1wb.bmp", "html/pal1.png", 0},  // white as colour 0: looks the same
    {"g/pal1bg.bmp", "html/pal1bg.png", 0},
    {"g/pal4.bmp", "html/pal4.png", 0},
    {"g/pal4rle.bmp", "html/pal4.png", 0},
    {"g/pal8.bmp", "html/pal8.png", 1},
    {"g/pal8-0.bmp", "html/pal8.png", 1},  // colour count 0: the full table
    {"g/pal8os2.bmp", "html/pal8.png", 1},
    {"g/pal8rle.bmp", "html/pal8.png", 1},
    {"g/pal8topdown.bmp", "html/pal8.png", 1},
    {"g/pal8v4.bmp", "html/pal8.png", 1},
    {"g/pal8v5.bmp", "html/pal8.png", 1},
    {"g/pal8nonsquare.bmp", "html/pal8nonsquare-e.png", 1},
    {"g/pal8w124.bmp", "html/pal8w124.png", 1},
    {"g/pal8w125.bmp", "html/pal8w125.png", 1},
    {"g/pal8w126.bmp", "html/pal8w126.png", 1},
    {"g/rgb16.bmp", "html/rgb16.png", 0},
    {"g/rgb16-565.bmp", "html/rgb16-565.png", 0},
    {"g/rgb16-565pal.bmp", "html/rgb16-565.png", 0},
    {"g/rgb24.bmp", "html/rgb24.png", 0},
    {"g/rgb24pal.bmp", "html/rgb24.png", 0},
    {"g/rgb32.bmp", "html/rgb24.png", 0},
    {"g/rgb32bf.bmp", "html/rgb24.png", 0},
};
// clang-format on

// Every file of the directory has an expectation in the test's table.
void ExpectEveryFileCovered(const std::string& directory, const std::set<std::string>& covered) {
    for (const auto& entry : std::filesystem::directory_iterator(FixturePath(directory))) {
        EXPECT_TRUE(covered.count(directory + "/" + entry.path().filename().string()))
            << entry.path() << " has no expectation";
    }
}

TEST(BmpReaderSuiteTest, EveryGoodFileLooksLikeItsReference) {
    std::set<std::string> covered;
    for (const LookCase& c : kGoodFiles) {
        SCOPED_TRACE(c.bmp);
        covered.insert(c.bmp);
        ExpectLooksLike(DecodeFixture(c.bmp), ReadPng(c.png), c.tolerance);
    }
    ExpectEveryFileCovered("g", covered);
}

// The questionable files, each shown or refused, and why.
enum class Check { Looks, LooksWithHoles, Refused, Own };
struct Decision {
    const char* bmp;
    Check check;
    const char* png;  // Looks, LooksWithHoles
    int tolerance;
    BmpProblem problem;  // Refused
    const char* why;
};

// clang-format off
constexpr Decision kQuestionable[] = {
    {"q/pal1p1.bmp", Check::Own, nullptr, 0, {}, "one colour, and every pixel uses it"},
    {"q/pal2.bmp", Check::Own, nullptr, 0, {}, "2 bpp (Windows CE): four greys"},
    {"q/pal4rletrns.bmp", Check::LooksWithHoles, "html/pal4.png", 0, {},
     "RLE deltas skip pixels: transparent"},
    {"q/pal8rletrns.bmp", Check::LooksWithHoles, "html/pal8.png", 1, {},
     "RLE deltas skip pixels: transparent"},
    {"q/pal8offs.bmp", Check::Looks, "html/pal8.png", 1, {}, "a gap before the pixels"},
    {"q/pal8os2sp.bmp", Check::Looks, "html/pal8.png", 1, {},
     "core header, table cut short by the pixel offset"},
    {"q/pal8os2v2.bmp", Check::Looks, "html/pal8.png", 1, {}, "OS/2 2.x 64-byte header"},
    {"q/pal8os2v2-16.bmp", Check::Looks, "html/pal8.png", 1, {}, "OS/2 2.x 16-byte header"},
    {"q/pal8oversizepal.bmp", Check::Looks, "html/pal8.png", 1, {},
     "300 colours declared: the first 256 serve"},
    {"q/rgb16-231.bmp", Check::Own, nullptr, 0, {}, "2-, 3- and 1-bit channels"},
    {"q/rgb24jpeg.bmp", Check::Refused, nullptr, 0, BmpProblem::UnsupportedJpeg,
     "a JPEG inside: no decoder for it"},
    {"q/rgb24png.bmp", Check::Refused, nullptr, 0, BmpProblem::UnsupportedPng,
     "a PNG inside: no decoder for it"},
    {"q/rgb24largepal.bmp", Check::Looks, "html/rgb24.png", 0, {},
     "an unused colour table above 8 bpp"},
    {"q/rgb24lprof.bmp", Check::Looks, "html/rgb24.png", 0, {},
     "colour profile link ignored"},
    {"q/rgb24prof.bmp", Check::Looks, "html/rgb24.png", 0, {}, "colour profile ignored"},
    {"q/rgb32-111110.bmp", Check::Looks, "html/rgb24.png", 1, {},
     "10-bit channels: their top eight bits"},
    {"q/rgb32bf-xbgr.bmp", Check::Looks, "html/rgb24.png", 0, {}, "channels in another order"},
    {"q/rgb32fakealpha.bmp", Check::Looks, "html/rgb24.png", 0, {},
     "BI_RGB: the fourth byte is not alpha"},
    {"q/rgb32h52.bmp", Check::Looks, "html/rgb24.png", 0, {}, "52-byte V2 header"},
    {"q/rgba16-4444.bmp", Check::Own, nullptr, 0, {}, "4-bit alpha"},
    {"q/rgba32.bmp", Check::Own, nullptr, 0, {}, "V5 alpha mask"},
    {"q/rgba32abf.bmp", Check::Own, nullptr, 0, {}, "BI_ALPHABITFIELDS"},
    {"q/rgba32h56.bmp", Check::Own, nullptr, 0, {}, "56-byte V3 header with alpha"},
};
// clang-format on

std::set<std::uint32_t> Levels(const DecodedBmp& picture, int channel) {
    std::set<std::uint32_t> levels;
    for (std::uint32_t p : picture.pixels)
        levels.insert(static_cast<std::uint32_t>(Channel(p, channel)));
    return levels;
}

// The broken files: refused with the reason, or shown as far as they make sense.
// clang-format off
constexpr Decision kBad[] = {
    {"b/badbitcount.bmp", Check::Refused, nullptr, 0, BmpProblem::BadBitCount, "30000 bpp"},
    {"b/badbitssize.bmp", Check::Looks, "html/pal1.png", 0, {},
     "the image size field is not needed for uncompressed pixels"},
    {"b/baddens1.bmp", Check::Looks, "html/pal1.png", 0, {}, "resolution is not used"},
    {"b/baddens2.bmp", Check::Looks, "html/pal1.png", 0, {}, "resolution is not used"},
    {"b/badfilesize.bmp", Check::Looks, "html/pal1.png", 0, {},
     "the file size field is not trusted; the real length is"},
    {"b/badheadersize.bmp", Check::Refused, nullptr, 0, BmpProblem::BadHeaderSize,
     "66 is no header's size"},
    {"b/badpalettesize.bmp", Check::Refused, nullptr, 0, BmpProblem::BadColourCount,
     "305 million colours"},
    {"b/badplanes.bmp", Check::Refused, nullptr, 0, BmpProblem::BadPlanes, "planes must be 1"},
    {"b/badrle.bmp", Check::Refused, nullptr, 0, BmpProblem::RleOutOfBounds,
     "runs go past the picture"},
    {"b/badwidth.bmp", Check::Refused, nullptr, 0, BmpProblem::BadDimensions, "negative width"},
    {"b/pal8badindex.bmp", Check::Own, nullptr, 0, {}, "indices past the table are black"},
    {"b/reallybig.bmp", Check::Refused, nullptr, 0, BmpProblem::TooLarge,
     "3000000 x 2000000, refused before allocating"},
    {"b/rletopdown.bmp", Check::Looks, "html/pal8.png", 1, {},
     "top-down RLE: unambiguous, so shown"},
    {"b/shortfile.bmp", Check::Refused, nullptr, 0, BmpProblem::Truncated, "pixels cut off"},
};
// clang-format on

// pal8badindex.bmp: 8 bpp bottom-up, 101 colours, some indices past them.
// Read straight from the file, so that a wrong palette lookup shows.
void ExpectIndexedPixels(const Bytes& file, const DecodedBmp& picture) {
    const std::size_t colours = 101;
    const std::size_t tableAt = 54;
    const std::size_t pixelsAt = 458;
    const std::size_t stride = 128;
    ASSERT_EQ(picture.width, 127);
    ASSERT_EQ(picture.height, 64);
    std::size_t pastTable = 0;
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 127; ++x) {
            const std::size_t index = file[pixelsAt + (63 - y) * stride + x];
            std::uint32_t want = 0xff000000;
            if (index < colours) {
                const std::size_t at = tableAt + 4 * index;
                want |=
                    std::uint32_t{file[at + 2]} << 16 | std::uint32_t{file[at + 1]} << 8 | file[at];
            } else {
                ++pastTable;
            }
            ASSERT_EQ(picture.pixels[y * 127 + x], want) << x << ", " << y << " index " << index;
        }
    }
    EXPECT_GT(pastTable, 1000u);
}

// The files with no reference of their own, checked by what is known of them.
void CheckOwnExpectations(const std::string& name, const Bytes& file, const DecodedBmp& picture) {
    ASSERT_EQ(picture.width, 127);
    ASSERT_EQ(picture.height, 64);
    if (name == "b/pal8badindex.bmp") {
        ExpectIndexedPixels(file, picture);
    } else if (name == "q/pal1p1.bmp") {
        for (std::uint32_t p : picture.pixels) ASSERT_EQ(p, 0xff4040ffu);
    } else if (name == "q/pal2.bmp") {
        const std::set<std::uint32_t> greys = {0xff000000, 0xff555555, 0xffaaaaaa, 0xffffffff};
        EXPECT_EQ(std::set<std::uint32_t>(picture.pixels.begin(), picture.pixels.end()), greys);
        EXPECT_EQ(picture.pixels[0], 0xffaaaaaau);
        EXPECT_EQ(picture.pixels.back(), 0xff555555u);
    } else if (name == "q/rgb16-231.bmp") {
        EXPECT_EQ(Levels(picture, 2), (std::set<std::uint32_t>{0, 85, 170, 255}));
        EXPECT_EQ(Levels(picture, 1),
                  (std::set<std::uint32_t>{0, 36, 73, 109, 146, 182, 219, 255}));
        EXPECT_EQ(Levels(picture, 0), (std::set<std::uint32_t>{0, 255}));
        EXPECT_EQ(Levels(picture, 3), (std::set<std::uint32_t>{255}));
    } else {
        // The same translucent picture three ways at 8 bits and once at 4.
        const DecodedBmp rgba32 = DecodeFixture("q/rgba32.bmp");
        EXPECT_GE(Levels(picture, 3).size(), 12u);
        EXPECT_EQ(*Levels(picture, 3).begin(), 0u);
        EXPECT_EQ(*Levels(picture, 3).rbegin(), 255u);
        const int tolerance = name == "q/rgba16-4444.bmp" ? 8 : 0;  // 4 bits: 17 levels apart
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_LE(std::abs(Channel(picture.pixels[i], c) - Channel(rgba32.pixels[i], c)),
                          tolerance)
                    << "pixel " << i << " channel " << c;
            }
        }
    }
}

void CheckDecisions(const std::string& directory, std::span<const Decision> decisions) {
    std::set<std::string> covered;
    for (const Decision& d : decisions) {
        SCOPED_TRACE(std::string(d.bmp) + ": " + d.why);
        covered.insert(d.bmp);
        const Bytes file = ReadFixture(d.bmp);
        const BmpDecodeResult result = DecodeBmp(file);
        if (d.check == Check::Refused) {
            EXPECT_EQ(result.problem, d.problem);
            EXPECT_FALSE(result.picture);
            continue;
        }
        ASSERT_EQ(result.problem, BmpProblem::None);
        ASSERT_TRUE(result.picture);
        if (d.check == Check::Own) {
            CheckOwnExpectations(d.bmp, file, *result.picture);
        } else {
            ExpectLooksLike(*result.picture, ReadPng(d.png), d.tolerance,
                            d.check == Check::LooksWithHoles);
        }
    }
    ExpectEveryFileCovered(directory, covered);
}

TEST(BmpReaderSuiteTest, QuestionableFilesAsDecided) {
    CheckDecisions("q", kQuestionable);
}

TEST(BmpReaderSuiteTest, BadFilesAreRefusedOrShownAsDecided) {
    CheckDecisions("b", kBad);
}

double MeanDifference(const DecodedBmp& a, const DecodedBmp& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            sum += std::abs(Channel(a.pixels[i], c) - Channel(b.pixels[i], c));
    }
    return sum / (3.0 * static_cast<double>(a.pixels.size()));
}

TEST(BmpReaderSuiteTest, PillowsExtraFiles) {
    // The photograph through its 256-colour RLE8 form; the overflowing rows
    // are cut at the picture's edge, so the picture survives them.
    const DecodedBmp photo = DecodeFixture("hopper.bmp");
    const DecodedBmp rle = DecodeFixture("hopper_rle8.bmp");
    const DecodedBmp overflow = DecodeFixture("hopper_rle8_row_overflow.bmp");
    ASSERT_EQ(photo.width, 128);
    ASSERT_EQ(rle.pixels.size(), photo.pixels.size());
    ASSERT_EQ(overflow.pixels.size(), photo.pixels.size());
    EXPECT_LT(MeanDifference(rle, photo), 6.0);
    EXPECT_LT(MeanDifference(overflow, photo), 6.0);
    EXPECT_EQ(Levels(rle, 3), std::set<std::uint32_t>{255}) << "every pixel written";

    // An alpha mask whose alpha is zero everywhere: shown opaque.
    ExpectLooksLike(DecodeFixture("rgb32bf-abgr.bmp"), ReadPng("html/rgb24.png"), 0);

    // XBGR pixels under RGBA masks: each channel comes from the byte its mask names.
    const DecodedBmp swapped = DecodeFixture("rgb32bf-rgba.bmp");
    const Reference ref = ReadPng("html/rgb24.png");
    ASSERT_EQ(swapped.pixels.size(), ref.pixels.size());
    for (std::size_t i = 0; i < ref.pixels.size(); ++i) {
        const std::uint32_t want = (ref.pixels[i] & 0xff0000) << 8 | (ref.pixels[i] & 0xff) << 8 |
                                   (ref.pixels[i] & 0xff00) >> 8;
        ASSERT_EQ(swapped.pixels[i], want) << "pixel " << i;
    }
}

// Cuts every fixture at every length up to 1200 bytes (headers, masks and the
// largest colour tables) and at about 150 lengths after that, each into a
// buffer of exactly that size. A cut file is refused for being short, for the
// fault the whole file has, or it decodes to exactly the whole file's picture
// (when only the last row's padding or a missing end-of-bitmap code is cut).
TEST(BmpReaderSuiteTest, EveryFileCutShortIsRefusedOrTheSame) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FixturePath(""))) {
        if (entry.path().extension() == ".bmp") names.push_back(entry.path().string());
    }
    ASSERT_GT(names.size(), 60u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::ifstream in(name, std::ios::binary);
        const Bytes whole((std::istreambuf_iterator<char>(in)), {});
        const BmpDecodeResult full = DecodeBmp(whole);
        std::vector<std::size_t> lengths;
        for (std::size_t n = 0; n < std::min<std::size_t>(whole.size(), 1200); ++n)
            lengths.push_back(n);
        for (std::size_t n = 1200; n < whole.size();
             n += std::max<std::size_t>(whole.size() / 150, 1)) {
            lengths.push_back(n);
        }
        for (std::size_t k = 1; k <= 8 && k <= whole.size(); ++k)
            lengths.push_back(whole.size() - k);
        for (std::size_t n : lengths) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            const BmpDecodeResult result = DecodeBmp(cut);
            ASSERT_EQ(result.picture.has_value(), result.problem == BmpProblem::None) << n;
            if (result.picture) {
                ASSERT_TRUE(full.picture) << "length " << n << " decodes, the whole file not";
                ASSERT_EQ(result.picture->width, full.picture->width) << n;
                ASSERT_EQ(result.picture->pixels, full.picture->pixels) << "length " << n;
                continue;
            }
            const BmpProblem p = result.problem;
            const bool shortness = p == BmpProblem::Empty || p == BmpProblem::TruncatedHeader ||
                                   p == BmpProblem::TruncatedColourTable ||
                                   p == BmpProblem::Truncated;
            ASSERT_TRUE(shortness || p == full.problem)
                << "length " << n << ": " << static_cast<int>(p);
        }
    }
}

}  // namespace
}  // namespace glint
