// The committed artwork has the form the windows are designed around.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "info/frmHelp_design.h"
#include "platform/design.h"
#include "tests/support/reference_bmp.h"

namespace glint {
namespace {

// Reads two resource files from the source tree and compares their bytes with fixed sizes and
// formats. The bitmap goes through the plain reference reader and is then measured against the
// help form's image box; the wave is taken apart at fixed offsets with two little-endian helpers.
// Those helpers do not check the length, so the size checks have to come before the reads.
std::vector<std::uint8_t> ReadArtwork(const char* name) {
    std::ifstream in(std::string(GLINT_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArtworkTest, TheBannerIsAn8BitBitmapThatFillsItsBoxWithItsBorder) {
    const auto file = ReadArtwork("banner.bmp");
    // 54 bytes of headers, 256 colours of 4 bytes and 272 x 108 pixels: 54 + 1024 + 29376 = 30454.
    // The width is a multiple of 4, so no row is padded.
    EXPECT_EQ(file.size(), 30454u);
    const auto bmp = ParseBmpFile(file);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->dib.width, 272);
    EXPECT_EQ(bmp->dib.height, 108);
    EXPECT_EQ(bmp->dib.bitsPerPixel, 8);
    EXPECT_EQ(bmp->dib.compression, kBiRgb);
    EXPECT_EQ(bmp->dib.colourTable.size(), 256u);

    // Shown at its own size inside a one-pixel border, at 15 twips a pixel.
    const TwipRect box = ControlNamed(frmHelp_design::kControls, L"Image1").box;
    EXPECT_EQ((bmp->dib.width + 2) * 15, box.width);
    EXPECT_EQ((bmp->dib.height + 2) * 15, box.height);
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The top byte is widened to unsigned before its shift: as an int, 0x80 << 24 would not fit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The hotkey capture's cue is played from the program's resources by the
// system's player, which takes plain PCM in a RIFF file and nothing else.
TEST(ArtworkTest, TheShutterIsAShortPcmWaveOfAFewKilobytes) {
    const auto file = ReadArtwork("shutter.wav");
    ASSERT_GE(file.size(), 44u);
    EXPECT_LE(file.size(), 8192u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(file, 4), file.size() - 8) << "the RIFF size covers the file";
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    // A longer format chunk would move all that follows it; the offsets from 36 on hold only for
    // 16 bytes.
    ASSERT_EQ(Le32(file, 16), 16u);
    EXPECT_EQ(Le16(file, 20), 1) << "PCM";
    const unsigned channels = Le16(file, 22);
    const std::uint32_t rate = Le32(file, 24);
    const unsigned bits = Le16(file, 34);
    EXPECT_EQ(Le32(file, 28), rate * channels * bits / 8) << "bytes a second";
    EXPECT_EQ(Le16(file, 32), channels * bits / 8) << "block size";
    ASSERT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    const std::uint32_t data = Le32(file, 40);
    ASSERT_LE(44 + data, file.size());
    const double seconds = static_cast<double>(data) / Le32(file, 28);
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 0.4) << "a cue, not a tune";
    ASSERT_EQ(bits, 8u);
    int loudest = 0;
    for (std::size_t i = 44; i < 44 + data; ++i) {
        // 8-bit PCM is unsigned with silence at 128, so a sample of 28 or 228 counts as 100.
        loudest = std::max(loudest, std::abs(file[i] - 128));
    }
    EXPECT_GT(loudest, 32) << "it can be heard";
    EXPECT_LT(loudest, 127) << "and never reaches the limit, where it would be clipped";
}

}  // namespace
}  // namespace glint
