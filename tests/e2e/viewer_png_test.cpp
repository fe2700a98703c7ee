// The picture viewer with .png files: listed only while captures are saved
// as PNG, sorted among the .bmp files, and shown as their .bmp twins are; a
// set of broken files, each with its reason; and a hundred files bent from
// small deflated ones, which reach the decoder and never end the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "bmp/bmp_reader.h"
#include "glint_process.h"
#include "png/png_format.h"
#include "png_samples.h"
#include "tests/support/made_up_png.h"
#include "viewer_fixture.h"
#include "window_pixels.h"

namespace e2e {
namespace {

using namespace viewer;
namespace png = glint::made_up_png;
using Bytes = std::vector<std::uint8_t>;

// The viewer's quadrants capture, as a PNG.
Bytes QuadrantsPng() {
    // Colours are 0xRRGGBB, one to a pixel, row after row from the top: pixel (320, 240) lands at
    // 240 * 640 + 320 = 153920 and is the first yellow one.
    std::vector<std::uint32_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            pixels[static_cast<std::size_t>(y * 640 + x)] =
                y < 240 ? (x < 320 ? kRed : kLime) : (x < 320 ? kBlue : kYellow);
        }
    }
    return png::RgbFile(640, 480, pixels);
}

// 100 x 50 of one colour: an 8-bit palette file, or 16 bits a channel.
Bytes OneColourPng(std::uint32_t colour, bool sixteenBits) {
    if (!sixteenBits) {
        // Only entry 7 holds the colour and every pixel's index is 7, so a decoder that picks a
        // wrong entry shows black instead.
        std::vector<std::uint32_t> palette(8, 0);
        palette[7] = colour;
        return png::File(100, 50, 8, glint::kPngIndexed,
                         png::IndexRows(100, 50, Bytes(100 * 50, 7)), palette);
    }
    // The rows are laid out here by hand: a filter byte of 0 (no filter), then six bytes a pixel,
    // so 601 bytes a row and 30050 in all.
    Bytes rows;
    for (int y = 0; y < 50; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 100; ++x) {
            for (int shift : {16, 8, 0}) {
                const auto level = static_cast<std::uint8_t>(colour >> shift);
                // The high and low byte of a sample are the same, so 0xff becomes 0xffff and 0
                // stays 0. Brought back to 8 bits, by dropping the low byte or by scaling, the
                // colour comes out exact.
                rows.insert(rows.end(), {level, level});
            }
        }
    }
    return png::File(100, 50, 16, glint::kPngRgb, rows);
}

// Every chunk's CRC made right again after a test bent the file.
Bytes WithRightCrcs(Bytes file) {
    // The walk starts after the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, hence 12 bytes beside the data. The header chunk at 8 has
    // 13 bytes of data, so its CRC is at 29 and the next chunk at 33.
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::uint32_t length = (std::uint32_t{file[at]} << 24) |
                                     (std::uint32_t{file[at + 1]} << 16) |
                                     (std::uint32_t{file[at + 2]} << 8) | file[at + 3];
        // The loop condition keeps this subtraction from wrapping. A length that runs past the end
        // stops the walk and leaves the rest of the file as it is.
        if (length > file.size() - at - 12) break;
        // The CRC covers the type and the data but not the length, so it starts 4 bytes into the
        // chunk.
        const std::uint32_t crc =
            png::Crc(std::span(file).subspan(at + 4, 4 + std::size_t{length}));
        for (int k = 0; k < 4; ++k)
            file[at + 8 + length + static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>(crc >> (24 - 8 * k));
        at += 12 + length;
    }
    return file;
}

// Where a file's first IDAT chunk's data starts, and its length.
std::pair<std::size_t, std::size_t> ImageData(const Bytes& file) {
    // Walks the chunks as WithRightCrcs does. Lengths are taken as they stand, so callers pass a
    // file before bending it.
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::size_t length = (std::size_t{file[at]} << 24) |
                                   (std::size_t{file[at + 1]} << 16) |
                                   (std::size_t{file[at + 2]} << 8) | file[at + 3];
        if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        file.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT") {
            return {at + 8, length};
        }
        at += 12 + length;
    }
    // No IDAT chunk was found. A caller has to check the length before using the offset, since 0
    // points at the signature.
    return {0, 0};
}

// Each test gets a fresh folder with two .bmp and three .png files and cleared settings. SetUp
// does not start the program: a test first adds its own files or settings and then calls Start,
// because the format is read at start and the viewer lists the folder when it opens.
class ViewerPngTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::Clear();
        // Kept as well as written, so a test can store the same bytes under a .png name.
        quadrantsBmp_ = QuadrantsFile();
        WriteBytes(directory_.File(L"quadrants.bmp"), quadrantsBmp_);
        WriteBytes(directory_.File(L"quadrants.png"), QuadrantsPng());
        WriteBytes(directory_.File(L"magenta.bmp"), MagentaFile());
        WriteBytes(directory_.File(L"blue.png"), OneColourPng(kBlue, false));
        WriteBytes(directory_.File(L"red16.png"), OneColourPng(kRed, true));
    }
    void TearDown() override {
        // The program object goes before the settings are cleared, so that the clearing comes last
        // and the next test finds none stored.
        glint_.reset();
        settings::Clear();
    }
    // Starts the program, with `saveFormat` stored first when there is one.
    void Start(const wchar_t* saveFormat) {
        // Null leaves the settings untouched, which lets a test start on what an earlier run or
        // its own raw write has stored.
        if (saveFormat) settings::Write(L"SaveFormat", saveFormat);
        glint_ = std::make_unique<Glint>(directory_.path());
        // A failed assertion here only returns from Start, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(glint_->Started()) << glint_->StartProblem();
    }
    void CloseViewer(HWND viewer) {
        ::PostMessageW(viewer, WM_CLOSE, 0, 0);
        // The close is only posted, so wait until the window is gone: a viewer still open would
        // come forward with its old list when chosen again.
        ASSERT_TRUE(WaitFor([&] { return !::IsWindow(viewer); }));
    }

    static inline const std::vector<std::wstring> kBmpOnly = {L"magenta.bmp", L"quadrants.bmp"};
    // In the order the viewer lists them, since tests use positions here as list indexes: 2 is
    // quadrants.bmp and 3 its .png twin.
    static inline const std::vector<std::wstring> kAll = {
        L"blue.png", L"magenta.bmp", L"quadrants.bmp", L"quadrants.png", L"red16.png"};

    TempDirectory directory_;
    Bytes quadrantsBmp_;
    // Declared after directory_ and so destroyed before it: the folder outlives the program object
    // that was given its path.
    std::unique_ptr<Glint> glint_;
};

TEST_F(ViewerPngTest, PngFilesAreListedOnlyWhileTheFormatIsPngAndTheChoiceIsStoredAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Start(nullptr));
    HWND viewer = OpenViewer(*glint_, kBmpOnly.size());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Entries(viewer), kBmpOnly) << "BMP is the format at first";
    CloseViewer(viewer);
    EXPECT_FALSE(settings::Read(L"SaveFormat")) << "nothing is written before a choice";

    // The last step goes back to PNG, so the restart below has to find a choice that differs from
    // the default.
    const struct {
        WORD key;
        const wchar_t* stored;
        const std::vector<std::wstring>& listed;
    } steps[] = {{'P', L"PNG", kAll}, {'B', L"BMP", kBmpOnly}, {'P', L"PNG", kAll}};
    for (const auto& step : steps) {
        SCOPED_TRACE(Narrow(step.stored));
        ASSERT_TRUE(glint_->ChooseMenuItem('O', step.key));
        // The program stores the value in its own time after the menu choice, so the test polls
        // for it.
        EXPECT_TRUE(WaitFor([&] {
            return settings::Read(L"SaveFormat") == std::wstring(step.stored);
        })) << "stored as it is chosen";
        viewer = OpenViewer(*glint_, step.listed.size());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(Entries(viewer), step.listed) << "sorted together";
        CloseViewer(viewer);
    }

    // Closed by its close box, not by Exit: the choice holds at the next start.
    ::PostMessageW(glint_->main(), WM_CLOSE, 0, 0);
    // Start builds the new Glint before the old one is destroyed, so the first program has to be
    // gone by then or the two would run side by side.
    ASSERT_TRUE(glint_->WaitForExit());
    ASSERT_NO_FATAL_FAILURE(Start(nullptr));
    viewer = OpenViewer(*glint_, kAll.size());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Entries(viewer), kAll);
}

// Only the exact text PNG turns the .png files on: lower case, a trailing space or a value of
// another registry type all give the BMP list.
TEST_F(ViewerPngTest, TheStoredFormatIsReadAtStartAndAnythingButPngIsBmp) {
    const struct {
        const wchar_t* stored;  // null: a number, not text
        bool png;
    } cases[] = {{L"PNG", true},  {L"BMP", false}, {L"png", false}, {L"PNG ", false},
                 {L"GIF", false}, {L"", false},    {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? Narrow(c.stored) : "a REG_DWORD");
        // Ends the previous case before its settings are cleared and the next program starts.
        glint_.reset();
        settings::Clear();
        // Start gets null for this case and writes nothing, so the number stored here is what the
        // program reads.
        if (!c.stored) {
            const DWORD one = 1;
            settings::WriteRaw(L"SaveFormat", REG_DWORD, &one, sizeof one);
        }
        ASSERT_NO_FATAL_FAILURE(Start(c.stored));
        const HWND viewer = OpenViewer(*glint_, (c.png ? kAll : kBmpOnly).size());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(Entries(viewer), c.png ? kAll : kBmpOnly);
        CloseViewer(viewer);
    }
}

TEST_F(ViewerPngTest, APngFileShowsAsItsBmpTwinDoes) {
    ASSERT_NO_FATAL_FAILURE(Start(L"PNG"));
    const HWND viewer = OpenViewer(*glint_, kAll.size());
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(Entries(viewer), kAll);
    // Shrunk by a pixel on each side below, which leaves the box's border out of the comparison.
    RECT inner = PreviewOnScreen(viewer);
    ::InflateRect(&inner, -1, -1);

    Select(viewer, 2);
    Pixels fromBmp;
    // Two grabs alike, both taken once the quadrants show.
    ASSERT_TRUE(WaitFor([&] {
        // Drops any earlier grab, so a picture taken before the quadrants showed can't count as
        // one of the two.
        if (Selected(viewer) != 2 || !ShowsQuadrants(viewer)) {
            fromBmp = {};
            return false;
        }
        Pixels now = GrabScreen(inner);
        // The first grab is compared with an empty one and can't match, so at least two polls are
        // needed.
        const bool settled = now.data == fromBmp.data;
        fromBmp = std::move(now);
        return settled;
    }));
    Select(viewer, 3);
    Pixels fromPng;
    EXPECT_TRUE(WaitFor([&] {
        if (Selected(viewer) != 3) return false;
        fromPng = GrabScreen(inner);
        return fromPng.data == fromBmp.data;
    })) << "the .png's preview is not pixel for pixel the .bmp's";

    // A palette .png, a 16-bit .png and then a .bmp: each colour differs from the one shown before
    // it, so a preview that did not change fails.
    const struct {
        int index;
        std::uint32_t colour;
    } plain[] = {{0, kBlue}, {4, kRed}, {1, kMagenta}};
    for (const auto& p : plain) {
        SCOPED_TRACE(Narrow(kAll[static_cast<std::size_t>(p.index)]));
        Select(viewer, p.index);
        EXPECT_TRUE(
            WaitFor([&] { return Selected(viewer) == p.index && ShowsOnly(viewer, p.colour); }));
    }
}

TEST_F(ViewerPngTest, ABrokenPngSaysWhyAsABrokenBmpDoes) {
    const Bytes good = QuadrantsPng();
    const auto [dataAt, dataLength] = ImageData(good);
    // Also fails when ImageData found no IDAT chunk and returned 0.
    ASSERT_GT(dataLength, 100u);
    // Sets one byte of the good file. With the CRCs left alone the damage shows as a bad CRC; with
    // them made right it gets past that check to the decompression behind it.
    auto bent = [&](std::size_t at, std::uint8_t value, bool rightCrcs) {
        Bytes file = good;
        file[at] = value;
        return rightCrcs ? WithRightCrcs(file) : file;
    };
    auto cut = [&](std::size_t length) {
        return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    };
    // The header promises 10,000,000,000 pixels over four bytes of row data, so the reason has to
    // come from the size and not from the pixels that are lacking.
    Bytes huge = png::File(100000, 100000, 8, glint::kPngRgb, Bytes{0, 1, 2, 3});
    // Rows of 1 + 1920 bytes, 240 of them: 461040 bytes of valid data where 480 rows need 922080.
    Bytes shortRows = png::File(640, 480, 8, glint::kPngRgb, Bytes(240 * (1 + 640 * 3), 0));
    Bytes noPalette = png::File(4, 4, 8, glint::kPngIndexed, png::IndexRows(4, 4, Bytes(16, 0)));
    using P = glint::PngProblem;
    // Where the damage falls decides the reason. A cut at 20 keeps the signature, the header
    // chunk's length and type, and only the width. Dropping the last 4 bytes takes the end chunk's
    // CRC. Byte 29 is the first of the header's CRC. 0x79 puts 9 in the zlib method field, where
    // deflate is 8. The last data byte belongs to the Adler-32 checksum, so the rows unpack before
    // the mismatch shows.
    const struct {
        const wchar_t* name;
        Bytes bytes;
        P problem;
    } cases[] = {
        {L"a-empty.png", {}, P::Empty},
        {L"b-not-a-png.png", quadrantsBmp_, P::NotPng},
        {L"c-cut-in-header.png", cut(20), P::TruncatedHeader},
        {L"d-cut-in-pixels.png", cut(dataAt + dataLength / 2), P::Truncated},
        {L"e-cut-in-end.png", cut(good.size() - 4), P::TruncatedEnd},
        {L"f-bad-crc.png",
         bent(dataAt + 1000, static_cast<std::uint8_t>(good[dataAt + 1000] ^ 0x10), false),
         P::BadCrc},
        {L"g-bad-header-crc.png", bent(29, static_cast<std::uint8_t>(good[29] ^ 1), false),
         P::BadCrc},
        {L"h-huge.png", huge, P::TooLarge},
        {L"i-bad-zlib-header.png", bent(dataAt, 0x79, true), P::BadCompressedData},
        // A stored block's header turned into the reserved block type.
        {L"j-bad-deflate.png", bent(dataAt + 2, 0x07, true), P::BadCompressedData},
        {L"k-bad-adler.png",
         bent(dataAt + dataLength - 1,
              static_cast<std::uint8_t>(good[dataAt + dataLength - 1] ^ 0xff), true),
         P::BadCompressedData},
        {L"l-half-the-rows.png", shortRows, P::MissingPixels},
        {L"m-no-palette.png", noPalette, P::NoPalette},
    };
    // Written before the viewer opens, as an open viewer does not list the folder again.
    for (const auto& c : cases) WriteBytes(directory_.File(c.name), c.bytes);
    ASSERT_NO_FATAL_FAILURE(Start(L"PNG"));
    const HWND viewer = OpenViewer(*glint_, std::size(cases) + kAll.size());
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::wstring> entries = Entries(viewer);
    ASSERT_EQ(entries.size(), std::size(cases) + kAll.size());
    // A name that is not listed gives the count of entries, an index no selection can have, so the
    // wait for it fails.
    auto indexOf = [&](const std::wstring& name) {
        return static_cast<int>(std::find(entries.begin(), entries.end(), name) - entries.begin());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        // The quadrants first, so a message that left their picture would show.
        Select(viewer, indexOf(L"quadrants.png"));
        ASSERT_TRUE(WaitFor([&] { return ShowsQuadrants(viewer); }));
        const int index = indexOf(c.name);
        Select(viewer, index);
        const std::wstring says =
            c.name + std::wstring(L": ") + std::wstring(glint::PngProblemText(c.problem));
        std::string differ;
        EXPECT_TRUE(WaitFor([&] {
            return Selected(viewer) == index && ShowsMessage(viewer, says, differ);
        })) << Narrow(says)
            << ": " << differ;
        // Checked after every file, so the trace names the one that ended the program.
        ASSERT_FALSE(glint_->Exited()) << "the program ended";
    }
    EXPECT_EQ(glint_->FindDialog(), nullptr);
}

// A little generator of the test's own, so every run bends the files alike.
class Bender {
public:
    // A linear congruential step, wrapping modulo 2^64. The result comes from the top 31 bits
    // because the low bits of such a generator repeat after short periods. `below` must not be 0;
    // results run from 0 to below - 1.
    std::uint32_t Next(std::uint32_t below) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state_ >> 33) % below);
    }

private:
    std::uint64_t state_ = 14;
};

// Makes one of four kinds of damage, drawn from the bender, to a copy of the base. The base needs
// an IDAT chunk with more than 2 bytes of data, or the ranges drawn below would be empty.
Bytes Bend(const Bytes& base, Bender& bender) {
    Bytes file = base;
    const auto [at, length] = ImageData(file);
    switch (bender.Next(4)) {
        case 0:  // a few bits of the deflated data
            for (std::uint32_t k = 0, n = 1 + bender.Next(3); k < n; ++k) {
                // The 2 skips the zlib header, so the flips land in what follows it. The right
                // side of the assignment is evaluated first: the bit is drawn before the byte, and
                // swapping them would change every later file.
                file[at + 2 + bender.Next(static_cast<std::uint32_t>(length - 2))] ^=
                    static_cast<std::uint8_t>(1u << bender.Next(8));
            }
            break;
        case 1: {  // the image data cut short, its chunk still whole
            // Between 2 and length - 1 bytes stay: the zlib header is kept and at least one byte
            // goes.
            const std::size_t keep = 2 + bender.Next(static_cast<std::uint32_t>(length - 2));
            file.erase(file.begin() + static_cast<std::ptrdiff_t>(at + keep),
                       file.begin() + static_cast<std::ptrdiff_t>(at + length));
            // The chunk's length field starts 8 bytes before its data. It has to match what is
            // left, or WithRightCrcs would take the following chunk for image data and lose its
            // place.
            for (int k = 0; k < 4; ++k)
                file[at - 8 + static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(keep >> (24 - 8 * k));
            break;
        }
        case 2:  // another width or height than the data holds
            // Byte 19 or 23, the low byte of the big-endian width or height, becomes 1 to 40.
            file[16 + 4 * bender.Next(2) + 3] = static_cast<std::uint8_t>(1 + bender.Next(40));
            break;
        default: {  // another colour type and depth the format allows
            constexpr std::uint8_t kPairs[][2] = {{0, 1}, {0, 8}, {0, 16}, {2, 8}, {2, 16},
                                                  {3, 1}, {3, 8}, {4, 8},  {6, 8}, {6, 16}};
            const auto& pair = kPairs[bender.Next(static_cast<std::uint32_t>(std::size(kPairs)))];
            // The pairs hold the colour type first, but in the file the depth (byte 24) comes
            // before the colour type (byte 25).
            file[25] = pair[0];
            file[24] = pair[1];
            break;
        }
    }
    // With stale CRCs the files would be turned away at the checksum and the bent contents would
    // never be tried.
    return WithRightCrcs(file);
}

// Bends 120 files, 30 from each base, and selects them one by one. What each should show is not
// foretold: a picture or a reason will do, as long as the program lives and no dialog opens.
TEST_F(ViewerPngTest, AHundredBentPngFilesNeverEndTheProgram) {
    const std::vector<Bytes> bases = {
        Bytes(std::begin(png_samples::kRgb), std::end(png_samples::kRgb)),
        Bytes(std::begin(png_samples::kPalette), std::end(png_samples::kPalette)),
        Bytes(std::begin(png_samples::kGreyInterlaced), std::end(png_samples::kGreyInterlaced)),
        Bytes(std::begin(png_samples::kRgbaInterlaced), std::end(png_samples::kRgbaInterlaced)),
    };
    Bender bender;
    std::vector<std::wstring> names;
    int checked = 0;
    for (int i = 0; i < 120; ++i) {
        const Bytes file = Bend(bases[static_cast<std::size_t>(i) % bases.size()], bender);
        glint::MemorySource source(file);
        glint::PngLayout layout;
        // Runs the program's own layout check here in the test and adds 1 when it finds no
        // problem.
        checked +=
            glint::ReadPngLayout(source, glint::kMaxBmpPixels, layout) == glint::PngProblem::None;
        wchar_t name[16];
        // Three digits with leading zeros make the sorted list follow the numbers, so file i sits
        // at entry i + 2.
        std::swprintf(name, std::size(name), L"x%03d.png", i);
        names.emplace_back(name);
        WriteBytes(directory_.File(name), file);
    }
    // Guards the test itself: if most files failed the layout check, the run would say little
    // about the decoder.
    EXPECT_GE(checked, 60) << "most of them pass the program's check and reach its decoder";
    ::DeleteFileW(directory_.File(L"blue.png").c_str());
    ::DeleteFileW(directory_.File(L"magenta.bmp").c_str());
    ::DeleteFileW(directory_.File(L"red16.png").c_str());
    ASSERT_NO_FATAL_FAILURE(Start(L"PNG"));
    const HWND viewer = OpenViewer(*glint_, names.size() + 2);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(Entries(viewer).size(), names.size() + 2);
    // quadrants.bmp, quadrants.png, then the bent ones.
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(Narrow(names[i]));
        // Entry 1 is quadrants.png. Going back to it each time gives a known picture, whose
        // disappearance shows that the next file was taken up.
        Select(viewer, 1);
        ASSERT_TRUE(WaitFor([&] { return ShowsQuadrants(viewer); }));
        const int index = static_cast<int>(i) + 2;
        Select(viewer, index);
        // Its picture or its message has taken the quadrants' place.
        std::string differ;
        // The loading message does not count as an outcome: moving on at that point could leave a
        // file before its decoding had finished.
        ASSERT_TRUE(WaitFor([&] {
            return Selected(viewer) == index && !ShowsQuadrants(viewer) &&
                   !ShowsMessage(viewer, names[i] + L": loading the picture...", differ);
        }));
        ASSERT_FALSE(glint_->Exited()) << "the program ended";
    }
    EXPECT_EQ(glint_->FindDialog(), nullptr);
}

}  // namespace
}  // namespace e2e
