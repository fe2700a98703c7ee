// The committed artwork has the form the windows are designed around.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "info/frmHelp_design.h"
#include "platform/design.h"
#include "tests/support/reference_bmp.h"

namespace glint {
namespace {

std::vector<std::uint8_t> ReadArtwork(const char* name) {
    std::ifstream in(std::string(GLINT_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArtworkTest, TheBannerIsAn8BitBitmapThatFillsItsBoxWithItsBorder) {
    const auto file = ReadArtwork("banner.bmp");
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

}  // namespace
}  // namespace glint
