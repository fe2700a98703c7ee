/*
 * Checks that a bitmap description and its pixel bytes survive being written as a BMP file and
 * read back. MakeSample builds the pair, EncodeBmpFile turns it into file bytes, and ParseBmpFile
 * and BmpPixel read those bytes again, so writer and parser check each other. Header fields read
 * at fixed offsets and the outside readers PIL and ImageMagick can show a mistake that both sides
 * share. The writer refuses by returning no bytes, the parser by returning a result that tests
 * false. The tests build their own samples and share no state.
 */
#include "bmp/bmp_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/reference_bmp.h"

namespace glint {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture of each depth the display can have, with pixels that differ
// everywhere, so a shifted row or a swapped channel shows.
struct Sample {
    const char* name;
    DibDescription dib;
    Bytes pixels;
};

// The default width of 7 leaves padding at the row ends at 24, 16 and 8 bpp, since BMP rows fill
// whole 4-byte units: 7 pixels of 16 bits take 14 bytes in a row of 16.
Sample MakeSample(const char* name, std::uint16_t bits, std::uint32_t compression,
                  std::array<std::uint32_t, 3> masks, std::int32_t width = 7,
                  std::int32_t height = 5) {
    Sample s{name, {}, {}};
    s.dib.width = width;
    s.dib.height = height;
    s.dib.bitsPerPixel = bits;
    s.dib.compression = compression;
    s.dib.masks = masks;
    if (bits == 8) {
        // The multiplier is odd, so all 256 entries differ. Only the last one needs the cut to 24
        // bits: 255 * 0x010203 is 0x10100fd, kept as 0x0100fd.
        for (std::uint32_t i = 0; i < 256; ++i) s.dib.colourTable.push_back(i * 0x010203u & 0xffffff);
    }
    const std::size_t stride = DibStride(width, bits);
    s.pixels.resize(stride * static_cast<std::size_t>(height));
    // Padding bytes get the pattern too. As 37 is odd, the values repeat only after 256 bytes, so
    // neighbouring bytes and rows of these small samples differ.
    for (std::size_t i = 0; i < s.pixels.size(); ++i) {
        s.pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return s;
}

// The order matters: other tests take entry 1 as the 5-6-5 sample and entry 4 as the palette one.
std::vector<Sample> Samples() {
    return {
        MakeSample("32 bpp bitfields", 32, kBiBitfields, {0xff0000, 0xff00, 0xff}),
        MakeSample("16 bpp 5-6-5", 16, kBiBitfields, {0xf800, 0x7e0, 0x1f}),
        MakeSample("16 bpp 5-5-5", 16, kBiBitfields, {0x7c00, 0x3e0, 0x1f}),
        MakeSample("24 bpp", 24, kBiRgb, {}),
        MakeSample("8 bpp palette", 8, kBiRgb, {}),
    };
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
    // The last byte is widened before its shift because a value of 0x80 or more would reach the
    // sign bit of an int. The caller must make sure that four bytes exist at the offset.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

TEST(BmpFileTest, ACaptureOfTheDisplayIsOneStandardFile) {
    Sample s = MakeSample("640 x 480", 32, kBiBitfields, {0xff0000, 0xff00, 0xff}, 640, 480);
    const Bytes file = EncodeBmpFile(s.dib, s.pixels);
    // 14 bytes of file header, 40 of info header and 12 for three masks put the pixels at 66.
    // Stopping here on a wrong size also keeps the reads below in range.
    ASSERT_EQ(file.size(), 14u + 40u + 12u + 640u * 480u * 4u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 10), 66u) << "pixels follow the masks";
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 22), 480u) << "bottom-up";
    EXPECT_EQ(Le32(file, 30), kBiBitfields);
    EXPECT_EQ(Le32(file, 54), 0xff0000u);
    EXPECT_TRUE(std::equal(s.pixels.begin(), s.pixels.end(), file.begin() + 66))
        << "pixels are stored unchanged";
}

TEST(BmpFileTest, EveryDepthRoundTripsThroughTheParser) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        const Bytes file = EncodeBmpFile(s.dib, s.pixels);
        ASSERT_FALSE(file.empty());
        const auto parsed = ParseBmpFile(file);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->dib.width, s.dib.width);
        EXPECT_EQ(parsed->dib.height, s.dib.height);
        EXPECT_EQ(parsed->dib.bitsPerPixel, s.dib.bitsPerPixel);
        EXPECT_EQ(parsed->dib.compression, s.dib.compression);
        EXPECT_EQ(parsed->dib.colourTable, s.dib.colourTable);
        // The 24 and 8 bpp samples have no masks to store, so what the parser reports for them is
        // left open.
        if (s.dib.compression == kBiBitfields) {
            EXPECT_EQ(parsed->dib.masks, s.dib.masks);
        }
        EXPECT_TRUE(std::equal(s.pixels.begin(), s.pixels.end(),
                               file.begin() + static_cast<std::ptrdiff_t>(parsed->pixelOffset)));
        // Every shorter file is refused, never read past its end.
        for (std::size_t length = 0; length < file.size(); ++length) {
            // The longest cut lacks a single byte. In the 8 bpp sample that byte is only the last
            // row's padding, and the file must still be refused.
            ASSERT_FALSE(ParseBmpFile(std::span(file.data(), length))) << "length " << length;
        }
    }
}

TEST(BmpFileTest, DescriptionsTheFormatCannotCarryGiveNoFile) {
    struct Case {
        const char* what;
        void (*spoil)(Sample&);
    } const cases[] = {
        {"zero width", [](Sample& s) { s.dib.width = 0; }},
        {"negative height", [](Sample& s) { s.dib.height = -5; }},
        {"huge width", [](Sample& s) { s.dib.width = 1 << 20; }},
        {"12 bpp", [](Sample& s) { s.dib.bitsPerPixel = 12; }},
        {"overlapping masks", [](Sample& s) { s.dib.masks = {0xff00, 0xff0, 0xf}; }},
        {"mask past the pixel", [](Sample& s) { s.dib.masks = {0x1f0000, 0x7e0, 0x1f}; }},
        {"broken mask", [](Sample& s) { s.dib.masks = {0xf0f800, 0x7e0, 0x1f}; }},
        {"zero mask", [](Sample& s) { s.dib.masks = {0, 0x7e0, 0x1f}; }},
        {"RLE compression", [](Sample& s) { s.dib.compression = 1; }},
        {"pixels short", [](Sample& s) { s.pixels.pop_back(); }},
        {"pixels long", [](Sample& s) { s.pixels.push_back(0); }},
        {"colour table on 16 bpp", [](Sample& s) { s.dib.colourTable = {0}; }},
    };
    for (const Case& c : cases) {
        // A fresh 5-6-5 sample each time, so one case's damage does not reach the next. Its buffer
        // is 5 rows of 16 bytes, and 79 or 81 bytes must both be refused.
        Sample s = Samples()[1];
        c.spoil(s);
        EXPECT_TRUE(EncodeBmpFile(s.dib, s.pixels).empty()) << c.what;
    }
    Sample palette = Samples()[4];
    palette.dib.colourTable.clear();
    EXPECT_TRUE(EncodeBmpFile(palette.dib, palette.pixels).empty()) << "8 bpp without colours";
    // The table was emptied above, so it is filled anew: 257 is one more than 8-bit indices can
    // reach.
    palette.dib.colourTable.assign(257, 0);
    EXPECT_TRUE(EncodeBmpFile(palette.dib, palette.pixels).empty()) << "257 colours";
}

TEST(BmpFileTest, MalformedHeadersAreRefused) {
    const Sample s = Samples()[4];
    const Bytes good = EncodeBmpFile(s.dib, s.pixels);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int bytes;
    } const cases[] = {
        {"signature", 0, 'X', 1},
        {"pixel offset past the end", 10, 0x7fffffff, 4},
        {"pixel offset inside the headers", 10, 20, 4},
        {"header size too small", 14, 12, 4},
        {"header size past the end", 14, 0x10000000, 4},
        {"width zero", 18, 0, 4},
        {"height beyond reason", 22, 0x7fffffff, 4},
        {"most negative height", 22, 0x80000000, 4},
        {"planes", 26, 2, 2},
        {"bit count", 28, 7, 2},
        {"compression", 30, 4, 4},
        {"more colours than the depth holds", 46, 300, 4},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        for (int i = 0; i < c.bytes; ++i) {
            // Writes the value low byte first over just the field's width: 300 colours become 2c
            // 01 00 00, while planes and bit count change two bytes and leave their neighbours
            // alone.
            bad[c.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.value >> (8 * i));
        }
        EXPECT_FALSE(ParseBmpFile(bad)) << c.what;
    }
    Bytes topDown = good;
    // A negative height marks rows stored from the top: -5 is written as fb ff ff ff. Unlike the
    // most negative height refused above, it has a positive counterpart.
    const std::uint32_t negative = static_cast<std::uint32_t>(-s.dib.height);
    for (int i = 0; i < 4; ++i) topDown[22 + i] = static_cast<std::uint8_t>(negative >> (8 * i));
    const auto parsed = ParseBmpFile(topDown);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->topDown);
}

TEST(BmpFileTest, PixelsReadBackInTheirColours) {
    // 2 x 2 at 16 bpp 5-6-5: the bottom row comes first in the file.
    DibDescription dib;
    dib.width = 2;
    dib.height = 2;
    dib.bitsPerPixel = 16;
    dib.compression = kBiBitfields;
    dib.masks = {0xf800, 0x7e0, 0x1f};
    // Little-endian words: 0x001f and 0x07e0 form the bottom row, 0xf800 and 0xffff the top one.
    // Two 2-byte pixels fill four bytes, so there is no padding.
    const Bytes pixels = {0x1f, 0x00, 0xe0, 0x07, 0x00, 0xf8, 0xff, 0xff};
    const Bytes file = EncodeBmpFile(dib, pixels);
    const auto parsed = ParseBmpFile(file);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(BmpPixel(*parsed, file, 0, 1), 0x0000ffu);  // blue, bottom left
    // BmpPixel counts y from the top, so y = 1 is the first row stored. A full 6-bit green must
    // widen to 0xff, not stop at 0xfc.
    EXPECT_EQ(BmpPixel(*parsed, file, 1, 1), 0x00ff00u);
    EXPECT_EQ(BmpPixel(*parsed, file, 0, 0), 0xff0000u);
    EXPECT_EQ(BmpPixel(*parsed, file, 1, 0), 0xffffffu);
}

// Common readers open what the writer makes and see the same pixels.
std::string RunCommand(const std::string& command) {
    std::string output;
    // A command that cannot be started gives an empty string, and the exit status is dropped, so
    // callers judge by the text alone.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

TEST(BmpFileTest, CommonReadersAgree) {
    const bool pil = RunCommand("/usr/bin/python3 -c 'import PIL; print(1)' 2>/dev/null") == "1\n";
    const bool magick = !RunCommand("command -v identify 2>/dev/null").empty();
    if (!pil && !magick) GTEST_SKIP() << "neither python3-pil nor ImageMagick is installed";
    // The process id keeps test runs going on at the same time from overwriting each other's file.
    const std::string path = ::testing::TempDir() + "glint_bmp_" + std::to_string(::getpid()) + ".bmp";
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        const Bytes file = EncodeBmpFile(s.dib, s.pixels);
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before another program opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        const auto parsed = ParseBmpFile(file);
        ASSERT_TRUE(parsed);
        std::string expected;
        for (std::int32_t y = 0; y < s.dib.height; ++y) {
            for (std::int32_t x = 0; x < s.dib.width; ++x) {
                char text[16];
                // Each pixel takes exactly seven characters, six hex digits and a space; the
                // masking loop below steps by that.
                std::snprintf(text, sizeof text, "%06x ", BmpPixel(*parsed, file, x, y));
                expected += text;
            }
        }
        if (pil) {
            // PIL widens 5- and 6-bit channels its own way; compare only the
            // bits the file holds.
            const std::uint32_t keep = s.dib.bitsPerPixel == 16 ? 0xf8f8f8 : 0xffffff;
            // The shell command wraps the script in double quotes, so the script itself may use
            // only single ones. It prints rows from the top and ends with a space instead of a
            // newline, to match the expected text exactly.
            const std::string script =
                "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
                "w, h = im.size; print(' '.join('%06x' % ((r << 16 | g << 8 | b) & " +
                std::to_string(keep) +
                ") for y in range(h) for x in range(w) for (r, g, b) in [im.getpixel((x, y))]), end=' ')";
            std::string masked;
            for (std::size_t i = 0; i + 7 <= expected.size(); i += 7) {
                const auto value = std::stoul(expected.substr(i, 6), nullptr, 16) & keep;
                char text[16];
                std::snprintf(text, sizeof text, "%06lx ", value);
                masked += text;
            }
            EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"" + script + "\" " + path), masked);
        }
        if (magick) {
            // Only the dimensions are compared here. Error output is merged in so that a complaint
            // from the tool fails the comparison and appears in the message.
            EXPECT_EQ(RunCommand("identify -format '%w %h' " + path + " 2>&1"),
                      std::to_string(s.dib.width) + " " + std::to_string(s.dib.height));
        }
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace glint
