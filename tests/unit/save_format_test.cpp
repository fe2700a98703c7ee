/*
 * Pins how stored setting text, SaveFormat values and file extensions map to each other. Reading a
 * setting is an exact, case-sensitive match, and text that matches no format falls back to Bmp
 * instead of reporting an error.
 */
#include "capture/save/save_format.h"

#include <gtest/gtest.h>

namespace glint {
namespace {

TEST(SaveFormatTest, OnlyTheExactTextsNameAFormatAndAnythingElseIsBmp) {
    const struct {
        const wchar_t* stored;
        SaveFormat format;
    } cases[] = {
        {L"PNG", SaveFormat::Png},  {L"BMP", SaveFormat::Bmp},
        {L"", SaveFormat::Bmp},     {L"png", SaveFormat::Bmp},
        {L"Png", SaveFormat::Bmp},  {L"PNG ", SaveFormat::Bmp},
        {L" PNG", SaveFormat::Bmp}, {L"PNG\n", SaveFormat::Bmp},
        {L"JPEG", SaveFormat::Bmp}, {L"\x00e9\x20ac garbage", SaveFormat::Bmp},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveFormatFromSetting(c.stored), c.format) << c.stored;
    // The default must equal the fallback the table checks, so changing it alone fails here.
    EXPECT_EQ(kDefaultSaveFormat, SaveFormat::Bmp);
}

TEST(SaveFormatTest, EachFormatsTextAndExtension) {
    // Written as a literal because settings already stored under this key would no longer be found
    // after a rename.
    EXPECT_EQ(kKeySaveFormat, L"SaveFormat");
    EXPECT_EQ(SaveFormatText(SaveFormat::Bmp), L"BMP");
    EXPECT_EQ(SaveFormatText(SaveFormat::Png), L"PNG");
    EXPECT_EQ(SaveFormatExtension(SaveFormat::Bmp), L".bmp");
    EXPECT_EQ(SaveFormatExtension(SaveFormat::Png), L".png");
    for (SaveFormat f : {SaveFormat::Bmp, SaveFormat::Png}) {
        EXPECT_EQ(SaveFormatFromSetting(SaveFormatText(f)), f) << "its text reads back as itself";
    }
}

}  // namespace
}  // namespace glint
