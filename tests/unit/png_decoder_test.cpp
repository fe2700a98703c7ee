// The program's PNG decoder against two second opinions: the PNG suite's
// valid files decode to the pixels Pillow gives (tests/fixtures/png/
// expected.txt, which make_expected.py writes), its broken files are refused
// with their reasons; pictures libpng writes, of every colour type and
// depth, interlaced or not, scaled into boxes as the viewer scales them,
// match libpng's own reading scaled the same way.
#include "png/png_decoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resample.h"
#include "tests/support/made_up_png.h"
#include "viewer/png_preview.h"

namespace glint {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace, so this stays outside the one below. A failure then shows the reason's text beside
// its number.
inline void PrintTo(PngProblem problem, std::ostream* os) {
    const std::wstring_view text = PngProblemText(problem);
    *os << static_cast<int>(problem) << " (\"" << std::string(text.begin(), text.end()) << "\")";
}

namespace {

using Bytes = std::vector<std::uint8_t>;
// 64 MiB, or 67,108,864 bytes, handed as the limit to every layout check and preview here.
constexpr std::size_t kCap = 64u * 1024 * 1024;

// Binary mode matters on Windows, where text mode would alter the CR LF pair in the PNG signature.
// A file that cannot be opened gives empty bytes, not an error of its own, so the failure shows up
// later as a decoding problem.
Bytes Fixture(const std::string& name) {
    std::ifstream in(std::string(GLINT_FIXTURE_DIR) + "/png/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Decoded {
    // When the layout is refused, the sizes stay 0 and there are no pixels. When the rows fail
    // later, the sizes are set and the pixels hold whatever rows arrived before the failure.
    PngProblem problem = PngProblem::None;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// Collects the decoder's rows into one flat array. It keeps only a reference to the vector, so the
// caller's vector must outlive it.
class Kept final : public PngRowSink {
public:
    Kept(std::vector<std::uint32_t>& pixels, std::uint32_t width)
        : pixels_(pixels), width_(width) {}
    bool Row(std::int32_t y, const std::uint32_t* row) override {
        // The pixels already held must be exactly those of the rows above: with width 3, row 2 has
        // to find 6. A skipped, repeated or swapped row breaks this.
        EXPECT_EQ(static_cast<std::size_t>(y) * width_, pixels_.size()) << "rows in order";
        pixels_.insert(pixels_.end(), row, row + width_);
        return true;
    }

private:
    std::vector<std::uint32_t>& pixels_;
    std::uint32_t width_;
};

// Runs the two steps in the order they need: ReadPngLayout checks the file and fills the layout,
// then DecodePngRows uses that layout on the same source. The first problem met is the one
// returned.
Decoded Decode(const Bytes& file, const std::atomic<bool>* stop = nullptr) {
    MemorySource source(file);
    PngLayout layout;
    Decoded out;
    out.problem = ReadPngLayout(source, kCap, layout, stop);
    if (out.problem != PngProblem::None) return out;
    out.width = layout.width;
    out.height = layout.height;
    Kept kept(out.pixels, layout.width);
    out.problem = DecodePngRows(source, layout, kept, stop);
    return out;
}

TEST(PngDecoder, TheSuitesValidFilesGiveThePixelsPillowGives) {
    std::ifstream list(std::string(GLINT_FIXTURE_DIR) + "/png/expected.txt");
    std::string line;
    // Counted because a missing or empty list would run the loop zero times and otherwise pass;
    // the total is checked at the end.
    int files = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint32_t width = 0, height = 0, crc = 0;
        // std::hex stays set on the stream, so it comes after the sizes, which are decimal; only
        // the checksum is read as hexadecimal.
        fields >> name >> width >> height >> std::hex >> crc;
        const Decoded got = Decode(Fixture(name));
        ASSERT_EQ(got.problem, PngProblem::None) << name;
        EXPECT_EQ(got.width, width) << name;
        EXPECT_EQ(got.height, height) << name;
        Bytes bytes;
        for (std::uint32_t p : got.pixels) {
            // Lowest byte first, so 0xff123456 becomes 56 34 12 ff: blue, green, red, alpha.
            // Shifting makes this order independent of the machine's own, and the checksum depends
            // on it.
            for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<std::uint8_t>(p >> s));
        }
        EXPECT_EQ(PngCrc32(bytes), crc) << name;
        ++files;
    }
    // Every valid file of the suite is in the list.
    EXPECT_EQ(files, 161);
}

TEST(PngDecoder, TheSuitesBrokenFilesAreRefusedWithTheirReasons) {
    const struct {
        const char* name;
        PngProblem problem;
    } cases[] = {
        {"xs1n0g01.png", PngProblem::NotPng},   {"xs2n0g01.png", PngProblem::NotPng},
        {"xs4n0g01.png", PngProblem::NotPng},   {"xs7n0g01.png", PngProblem::NotPng},
        {"xcrn0g04.png", PngProblem::NotPng},   {"xlfn0g04.png", PngProblem::NotPng},
        {"xhdn0g08.png", PngProblem::BadCrc},   {"xcsn0g01.png", PngProblem::BadCrc},
        {"xc1n0g08.png", PngProblem::BadDepth}, {"xc9n2c08.png", PngProblem::BadDepth},
        {"xd0n2c08.png", PngProblem::BadDepth}, {"xd3n2c08.png", PngProblem::BadDepth},
        {"xd9n2c08.png", PngProblem::BadDepth}, {"xdtn0g01.png", PngProblem::NoPixels},
    };
    // Only the reason is compared. Decode may get it from the layout check or from the rows, and
    // the table does not tell which of them refused.
    for (const auto& c : cases) EXPECT_EQ(Decode(Fixture(c.name)).problem, c.problem) << c.name;
}

// A picture libpng writes: random samples of the colour type and depth,
// filtered as libpng chooses (every filter type appears), interlaced or not.
struct Made {
    // The encoded PNG, gathered by Append as libpng writes it.
    Bytes file;
    std::vector<std::uint32_t> pixels;  // as libpng reads the file back, 0xAARRGGBB
};

// The write callback for libpng: the pointer given to png_set_write_fn comes back through
// png_get_io_ptr, and each block goes to the end of that vector.
void Append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A read position in a file held elsewhere. The bytes are not owned and must live until libpng has
// finished reading.
struct Reading {
    const Bytes* file;
    std::size_t at;
};

void Take(png_structp png, png_bytep data, png_size_t n) {
    auto* in = static_cast<Reading*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in ReadInto, so the copy below never
    // runs past the end of a short file.
    if (in->at + n > in->file->size()) png_error(png, "short");
    std::copy_n(in->file->begin() + static_cast<std::ptrdiff_t>(in->at), n, data);
    in->at += n;
}

// libpng's reading: palette and grey expanded, transparency as alpha, the
// top eight bits of 16-bit samples, in B, G, R, A order.
bool ReadInto(const Bytes& file, std::uint32_t width, std::uint32_t height, std::uint32_t* pixels) {
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop readInfo = png_create_info_struct(reader);
    Reading in{&file, 0};
    // setjmp returns 0 when first called, and nonzero when libpng jumps back here on an error.
    // This one branch therefore handles a failure in any of the libpng calls below, and frees both
    // structures.
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &readInfo, nullptr);
        return false;
    }
    png_set_read_fn(reader, &in, Take);
    png_read_info(reader, readInfo);
    // The conversions have to be requested before png_read_update_info, which settles the row
    // format from them. Together they turn every colour type into four bytes a pixel, so a row
    // fills exactly width 32-bit values.
    png_set_expand(reader);
    png_set_strip_16(reader);
    png_set_gray_to_rgb(reader);
    // Adds an opaque alpha byte to pictures that have none; alpha from the file or from expanded
    // tRNS is kept.
    png_set_add_alpha(reader, 0xff, PNG_FILLER_AFTER);
    // On a little-endian machine the bytes B, G, R, A read as the number 0xAARRGGBB, the form the
    // decoder's pixels have.
    png_set_bgr(reader);
    png_set_interlace_handling(reader);
    png_read_update_info(reader, readInfo);
    std::vector<png_bytep> out;
    for (std::uint32_t y = 0; y < height; ++y) {
        // The rows point into the caller's single buffer, which must hold width x height pixels.
        // Widening y first keeps the product from wrapping at 32 bits.
        out.push_back(reinterpret_cast<png_bytep>(pixels + std::size_t{y} * width));
    }
    png_read_image(reader, out.data());
    // png_read_end is not called, so whatever follows the image data has no say in the result.
    png_destroy_read_struct(&reader, &readInfo, nullptr);
    return true;
}

std::vector<std::uint32_t> ReadWithLibpng(const Bytes& file, std::uint32_t width,
                                          std::uint32_t height) {
    std::vector<std::uint32_t> pixels(std::size_t{width} * height);
    // A failed read is recorded as a test failure and gives an empty vector, which callers can
    // tell from a picture, since every picture here has at least one pixel.
    if (!ReadInto(file, width, height, pixels.data())) {
        ADD_FAILURE() << "libpng could not read it";
        return {};
    }
    return pixels;
}

Made MakeWithLibpng(std::uint32_t width, std::uint32_t height, int colourType, int depth,
                    bool interlaced, bool transparency, unsigned seed) {
    Made made;
    // std::mt19937 gives the same sequence for a seed on every platform, so a failing picture can
    // be made again from its seed.
    std::mt19937 random(seed);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write it";
        return {};
    }
    png_set_write_fn(png, &made.file, Append, nullptr);
    png_set_IHDR(png, info, width, height, depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    // The palette has a colour for every index the depth can express, for example 16 at depth 4,
    // so random samples never point beyond it. For other colour types it stays empty, which the
    // code below uses as its test for a palette.
    std::vector<png_color> palette(colourType == PNG_COLOR_TYPE_PALETTE ? 1u << depth : 0);
    for (png_color& c : palette) {
        // Braces evaluate their items from left to right, so the three random calls keep a fixed
        // order and the seed always gives the same colours.
        c = {static_cast<png_byte>(random()), static_cast<png_byte>(random()),
             static_cast<png_byte>(random())};
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    const int channels = colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : colourType == PNG_COLOR_TYPE_RGBA       ? 4
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
    // Rounds up to whole bytes, since rows with shallow samples are packed: 33 grey pixels of
    // depth 1 give (33 + 7) / 8 = 5 bytes, the last holding a single pixel.
    const std::size_t rowBytes =
        (std::size_t{width} * static_cast<std::size_t>(channels * depth) + 7) / 8;
    // Few distinct values, so the transparent colour turns up.
    std::vector<Bytes> rows(height, Bytes(rowBytes));
    for (Bytes& row : rows) {
        for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
    }
    if (transparency && !palette.empty()) {
        // Alphas cover only the start of larger palettes, 9 of 16 entries at depth 4. PNG treats
        // the entries without one as opaque, so both cases get tried.
        std::vector<png_byte> alphas(palette.size() / 2 + 1);
        for (png_byte& a : alphas) a = static_cast<png_byte>(random());
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    } else if (transparency) {
        png_color_16 key{};  // the colour of all-zero samples, which turn up often
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Writes the header, palette and tRNS chunks, so all of them must be set before this call.
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    // png_write_image goes through all seven passes itself when the picture is interlaced, so the
    // same full rows serve both kinds.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    // The reference is libpng's reading of the finished file and not the random rows, which are
    // still in the file's own colour type and depth.
    made.pixels = ReadWithLibpng(made.file, width, height);
    return made;
}

// Makes 15 kinds x 6 sizes x 2 interlacings = 180 pictures. Each goes through the viewer's preview
// path, and separately through libpng and Resample.
TEST(PngDecoder, EveryColourTypeAndDepthScalesAsLibpngsReading) {
    const struct {
        int colourType;
        int depth;
    } kinds[] = {
        {PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},
        {PNG_COLOR_TYPE_GRAY, 4},        {PNG_COLOR_TYPE_GRAY, 8},
        {PNG_COLOR_TYPE_GRAY, 16},       {PNG_COLOR_TYPE_RGB, 8},
        {PNG_COLOR_TYPE_RGB, 16},        {PNG_COLOR_TYPE_PALETTE, 1},
        {PNG_COLOR_TYPE_PALETTE, 2},     {PNG_COLOR_TYPE_PALETTE, 4},
        {PNG_COLOR_TYPE_PALETTE, 8},     {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGBA, 8},
        {PNG_COLOR_TYPE_RGBA, 16},
    };
    // Sizes around the interlacing's eight-pixel blocks, a tall and a wide
    // one, one wider than a part of a row, and the boxes the viewer uses
    // and a few others.
    const struct {
        // The picture's size, then the box it is scaled into. Some boxes are larger than their
        // picture, as 3 x 2 for 1 x 1, and others far smaller, as 320 x 240 for 70001 x 2.
        std::uint32_t width, height;
        std::int32_t boxWidth, boxHeight;
    } sizes[] = {{1, 1, 3, 2},    {7, 9, 320, 240}, {33, 17, 5, 4},
                 {3, 700, 2, 41}, {900, 2, 37, 3},  {70001, 2, 320, 240}};
    unsigned seed = 1;
    for (const auto& kind : kinds) {
        for (const auto& size : sizes) {
            for (bool interlaced : {false, true}) {
                // PNG forbids tRNS on types that carry their own alpha. Seeds start at 1 and rise
                // by one per picture, so the plain picture of each pair has an odd seed and the
                // interlaced one an even seed, and tRNS goes with the latter.
                const bool transparency = kind.colourType != PNG_COLOR_TYPE_GRAY_ALPHA &&
                                          kind.colourType != PNG_COLOR_TYPE_RGBA && seed % 2 == 0;
                const Made made = MakeWithLibpng(size.width, size.height, kind.colourType,
                                                 kind.depth, interlaced, transparency, seed++);
                ASSERT_FALSE(made.pixels.empty());
                MemorySource source(made.file);
                const PngPreview preview =
                    LoadPngPreview(source, size.boxWidth, size.boxHeight, kCap);
                ASSERT_EQ(preview.problem, PngProblem::None);
                const auto expected =
                    Resample({made.pixels.data(), static_cast<std::int32_t>(size.width),
                              static_cast<std::int32_t>(size.height)},
                             size.boxWidth, size.boxHeight);
                // Exact equality, with no allowance for rounding: the preview has to give the very
                // numbers Resample gives for the full picture. The message names the kind of
                // picture, which is what is needed to find the failing case.
                EXPECT_TRUE(preview.pixels == expected)
                    << "colour type " << kind.colourType << ", depth " << kind.depth << ", "
                    << size.width << " x " << size.height << (interlaced ? ", interlaced" : "")
                    << (transparency ? ", with tRNS" : "");
            }
        }
    }
}

TEST(PngDecoder, PaletteIndicesBeyondThePaletteAreOpaqueBlack) {
    namespace png = made_up_png;
    // With a palette of one, index 0 is the only valid one; 1 is the first beyond the end and 255
    // the largest that 8 bits can hold.
    const std::uint8_t indices[4] = {0, 200, 1, 255};
    const std::uint32_t palette[1] = {0x123456};
    const Decoded got =
        Decode(png::File(4, 1, 8, kPngIndexed, png::IndexRows(4, 1, indices), palette));
    ASSERT_EQ(got.problem, PngProblem::None);
    EXPECT_EQ(got.pixels,
              (std::vector<std::uint32_t>{0xff123456, 0xff000000, 0xff000000, 0xff000000}));
}

TEST(PngDecoder, DamagedOrShortImageDataIsRefused) {
    namespace png = made_up_png;
    const std::uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    const Bytes rows = png::RgbRows(3, 2, pixels);
    // Wraps the given compressed data in an otherwise sound 3 x 2 RGB file, so the data alone
    // decides the outcome.
    const auto file = [](const Bytes& data) {
        Bytes out = png::Signature();
        const Bytes ihdr = png::Chunk("IHDR", png::HeaderData(3, 2, 8, kPngRgb));
        const Bytes idat = png::Chunk("IDAT", data);
        const Bytes iend = png::Chunk("IEND", {});
        for (const Bytes* part : {&ihdr, &idat, &iend})
            out.insert(out.end(), part->begin(), part->end());
        return out;
    };
    // Each row takes a filter byte and 3 x 3 samples, so two rows are 20 bytes and this leaves 19.
    // The compressed stream itself is complete; only the last sample is absent.
    const Bytes shortRows(rows.begin(), rows.end() - 1);
    EXPECT_EQ(Decode(file(png::ZlibStored(shortRows))).problem, PngProblem::MissingPixels);
    Bytes badFilter = rows;
    // The first byte of a row names its filter. PNG defines 0 to 4, so 5 is the first value
    // without a meaning.
    badFilter[0] = 5;
    EXPECT_EQ(Decode(file(png::ZlibStored(badFilter))).problem, PngProblem::BadFilter);
    Bytes badAdler = png::ZlibStored(rows);
    // A zlib stream ends with the Adler-32 checksum of its data. Flipping one bit there leaves
    // every pixel intact, so the refusal shows that the checksum is checked even when all rows can
    // be had.
    badAdler.back() ^= 1;
    EXPECT_EQ(Decode(file(badAdler)).problem, PngProblem::BadCompressedData);
    // More data than the rows take: the picture is shown, the rest unread.
    Bytes longer = rows;
    longer.resize(rows.size() + 100000);
    const Decoded got = Decode(file(png::ZlibStored(longer)));
    EXPECT_EQ(got.problem, PngProblem::None);
    EXPECT_EQ(got.pixels.size(), 6u);
}

// Counts the reads, and sets the stop flag at the given one.
class StoppingSource final : public ByteSource {
public:
    StoppingSource(const Bytes& bytes, int stopAt, std::atomic<bool>& stop)
        : inner_(bytes), stopAt_(stopAt), stop_(stop) {}
    std::uint64_t Size() const override { return inner_.Size(); }
    std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        // The limit on a single read also limits how long a stop can go unnoticed, since the flag
        // cannot end a read already under way.
        EXPECT_LE(out.size(), 64u * 1024) << "reads of at most 64 KB";
        // Counting starts at 1. The read that sets the flag still returns its data normally, so
        // the decoder has to notice the flag itself before asking for more.
        if (++reads == stopAt_) stop_ = true;
        return inner_.Read(offset, out);
    }
    int reads = 0;

private:
    MemorySource inner_;
    int stopAt_;
    // The same flag the decoder gets a pointer to; the test owns it and it must outlive this
    // source.
    std::atomic<bool>& stop_;
};

TEST(PngDecoder, StopsWithinOneReadOfTheStopFlag) {
    // 100,000 empty IDAT chunks before the real one: 1.2 MB of chunk walk.
    namespace png = made_up_png;
    const std::uint32_t pixels[1] = {0xabcdef};
    Bytes file = png::Signature();
    const Bytes ihdr = png::Chunk("IHDR", png::HeaderData(1, 1, 8, kPngRgb));
    file.insert(file.end(), ihdr.begin(), ihdr.end());
    const Bytes empty = png::Chunk("IDAT", {});
    // An empty chunk is 12 bytes: length, type and checksum. 100,000 of them make 1,200,000 bytes,
    // a little over 18 blocks of 64 KB.
    for (int i = 0; i < 100000; ++i) file.insert(file.end(), empty.begin(), empty.end());
    const Bytes idat = png::Chunk("IDAT", png::ZlibStored(png::RgbRows(1, 1, pixels)));
    const Bytes iend = png::Chunk("IEND", {});
    file.insert(file.end(), idat.begin(), idat.end());
    file.insert(file.end(), iend.begin(), iend.end());

    // Decoding it without a stop first proves the file valid, so a failure below can only come
    // from the flag.
    const Decoded whole = Decode(file);
    ASSERT_EQ(whole.problem, PngProblem::None);
    EXPECT_EQ(whole.pixels, std::vector<std::uint32_t>{0xffabcdef});

    // Stopped while the check walks, and while the decoder walks (the check
    // takes some 19 reads of 64 KB).
    for (int stopAt : {3, 25}) {
        std::atomic<bool> stop{false};
        StoppingSource source(file, stopAt, stop);
        PngLayout layout;
        PngProblem problem = ReadPngLayout(source, kCap, layout, &stop);
        // With 3 the layout check is already stopped and this is skipped. With 25 the check
        // finishes and the flag is raised during the decoder's own walk, which starts the chunks
        // again.
        if (problem == PngProblem::None) {
            std::vector<std::uint32_t> kept;
            Kept sink(kept, 1);
            problem = DecodePngRows(source, layout, sink, &stop);
        }
        EXPECT_EQ(problem, PngProblem::Stopped) << stopAt;
        // The flag goes up during read number stopAt, so a count one higher would mean the decoder
        // read again after being told to stop.
        EXPECT_EQ(source.reads, stopAt) << "no read after the stop";
    }
}

TEST(PngDecoder, InterlacedPicturesAboveTheirCapAreRefusedBeforeDecoding) {
    namespace png = made_up_png;
    // One zero byte in place of 1025 full rows. It keeps the file small, and gives a different
    // error to whatever gets as far as the pixels.
    const Bytes rows(1, 0);
    const Bytes file = png::File(4096, 1025, 8, kPngGrey, rows);
    Bytes interlaced = file;
    // The interlace byte, and the header's CRC made right again.
    interlaced[8 + 8 + 12] = 1;
    // The 13 header bytes start at offset 16, after the 8-byte signature and the chunk's length
    // and type. Without a new checksum the changed byte would be refused as BadCrc before the size
    // was considered.
    const Bytes fixed = png::Chunk("IHDR", std::span(interlaced).subspan(16, 13));
    std::copy(fixed.begin(), fixed.end(), interlaced.begin() + 8);
    // Both files lack their pixels, so getting InterlacedTooLarge here, and MissingPixels for the
    // plain one, shows that the size is judged before any row is decoded.
    EXPECT_EQ(Decode(interlaced).problem, PngProblem::InterlacedTooLarge);
    EXPECT_EQ(Decode(file).problem, PngProblem::MissingPixels) << "the same, not interlaced";
}

// The tests' uniform pictures, read by libpng, so the end-to-end tests'
// files at the cap are what they say.
TEST(PngDecoder, TheTestsUniformPicturesAreWhatLibpngReads) {
    namespace png = made_up_png;
    // Four big-endian 16-bit samples: 0x1234, 0x5678, 0x9abc and 0xdef0. The top bytes 12, 56, 9a
    // and de are kept, which as alpha, red, green, blue make 0xde12569a.
    const std::uint8_t rgba16[8] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
    const Bytes file = png::UniformFile(300, 40, 16, kPngRgba, rgba16, {}, 5);
    const std::vector<std::uint32_t> uniform(300 * 40, 0xde12569a);
    EXPECT_EQ(ReadWithLibpng(file, 300, 40), uniform);
    const Decoded got = Decode(file);
    ASSERT_EQ(got.problem, PngProblem::None);
    EXPECT_EQ(got.pixels, uniform);
    // The same picture interlaced must give the same pixels, so both libpng and the decoder are
    // held to the one expected vector.
    const Bytes interlaced = png::UniformFile(300, 40, 16, kPngRgba, rgba16, {}, 1, true);
    EXPECT_EQ(ReadWithLibpng(interlaced, 300, 40), uniform);
    EXPECT_EQ(Decode(interlaced).pixels, uniform);
}

// The fuzzing's hostile seeds, through the whole path into the viewer's box
// (under the sanitizers in the sanitized run): a bomb, a chunk longer than
// its file, a palette shorter than its indices.
TEST(PngDecoder, HostileInputsEndAsTheyShould) {
    namespace png = made_up_png;
    const auto withData = [](const Bytes& idatData) {
        Bytes out = png::Signature();
        for (const Bytes& part : {png::Chunk("IHDR", png::HeaderData(4, 4, 8, kPngGrey)),
                                  png::Chunk("IDAT", idatData), png::Chunk("IEND", {})}) {
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    // 20,971,520 zeros, where a 4 x 4 grey picture takes only 4 x 5 = 20 bytes. Zeros are valid
    // rows, filter 0 and black samples, so the picture decodes and the surplus must do no harm.
    const Bytes zeros(20u << 20, 0);
    // compressBound gives the largest size the result could have. compress2 then replaces it with
    // the real one, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(zeros.size()));
    Bytes bomb(size);
    ASSERT_EQ(compress2(bomb.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()), 9),
              Z_OK);
    bomb.resize(size);

    Bytes hugeChunk = png::Signature();
    const Bytes ihdr = png::Chunk("IHDR", png::HeaderData(4, 4, 8, kPngGrey));
    hugeChunk.insert(hugeChunk.end(), ihdr.begin(), ihdr.end());
    // The largest length PNG allows a chunk, 2,147,483,647 bytes, but only the type, "Title" and
    // 40 zeros follow. The decoder must compare the length with the file's size and not believe
    // it.
    png::AppendBe32(hugeChunk, 0x7fffffff);
    for (char c : std::string("tEXtTitle")) hugeChunk.push_back(static_cast<std::uint8_t>(c));
    hugeChunk.resize(hugeChunk.size() + 40, 0);

    const std::uint8_t indices[16] = {0, 1, 2, 255, 0, 1, 2, 255, 0, 1, 2, 255, 0, 1, 2, 255};
    const std::uint32_t palette[1] = {0x102030};
    // Each row has one valid index in four, so the 1 x 1 box averages 4 pixels of 0x102030 with 12
    // black ones: 0x10, 0x20 and 0x30 divided by 4 give 0x04, 0x08 and 0x0c.
    const Bytes beyond = png::File(4, 4, 8, kPngIndexed, png::IndexRows(4, 4, indices), palette);

    const struct {
        const char* what;
        Bytes file;
        PngProblem problem;
        std::uint32_t colour;  // of the whole 1 x 1 box
    } cases[] = {
        {"20 MB of zeros for 4 x 4", withData(bomb), PngProblem::None, 0xff000000},
        {"a 2 GB chunk in 90 bytes", hugeChunk, PngProblem::Truncated, 0},
        // A quarter of the pixels the palette's colour, the rest black.
        {"indices beyond a palette of one", beyond, PngProblem::None, 0xff04080c},
    };
    for (const auto& c : cases) {
        MemorySource source(c.file);
        const PngPreview preview = LoadPngPreview(source, 1, 1, kCap);
        EXPECT_EQ(preview.problem, c.problem) << c.what;
        // A refused file has no colour to compare, so the 0 in its table row is never looked at.
        if (c.problem == PngProblem::None) {
            EXPECT_EQ(preview.pixels, std::vector<std::uint32_t>{c.colour}) << c.what;
        }
    }
}

// What the fuzzing found (tests/fixtures/png/found/): each file read as
// libpng reads it, or refused.
TEST(PngDecoder, WhatTheFuzzingFoundReadsAsLibpngReadsIt) {
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(GLINT_FIXTURE_DIR) + "/png/found")) {
        const std::string name = entry.path().filename().string();
        const Decoded got = Decode(Fixture("found/" + name));
        ++files;
        // A refusal is an accepted outcome here, whatever libpng makes of the file; the test is
        // about pixels the decoder does hand out.
        if (got.problem != PngProblem::None) continue;
        std::vector<std::uint32_t> theirs(std::size_t{got.width} * got.height);
        // Pixels are compared only when libpng reads the file too. ReadInto is used directly
        // because ReadWithLibpng would record libpng's refusal as a failure.
        if (ReadInto(Fixture("found/" + name), got.width, got.height, theirs.data())) {
            EXPECT_EQ(got.pixels, theirs) << name;
        }
    }
    // Keeps an empty folder from passing as a success.
    EXPECT_GE(files, 1);
}

}  // namespace
}  // namespace glint
