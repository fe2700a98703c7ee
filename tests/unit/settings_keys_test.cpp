/*
 * Checks how lengths in twips are written as text, which names and defaults the settings use, and
 * in what order open windows are closed, newest first with the oldest left out.
 */
#include "app/settings_keys.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/window_order.h"

namespace glint {
namespace {

// Whole values keep all their digits, as 16777216 does with eight, while 1234567.5 is rounded to
// seven. Negative zero and not-a-number are both written as 0, so no sign or word gets into the
// text.
TEST(GeometryTextTest, WholeTwipsArePlainDigits) {
    struct Case {
        float twips;
        const wchar_t* text;
    } const cases[] = {
        {150.0f, L"150"},          {0.0f, L"0"},       {-0.0f, L"0"},
        {-45.0f, L"-45"},          {3870.0f, L"3870"}, {16777216.0f, L"16777216"},
        {3562.5f, L"3562.5"},      {1.0f / 3, L"0.3333333"},
        {123456.7f, L"123456.7"},  {-7.25f, L"-7.25"},
        {1234567.5f, L"1234568"},  // seven significant digits at most
        {std::nanf(""), L"0"},
    };
    for (const Case& c : cases) EXPECT_EQ(GeometryText(c.twips), c.text) << c.twips;
}

TEST(SettingsKeysTest, NamesAndDefaults) {
    EXPECT_EQ(kApplicationTitle, L"The Bramblegate Screenshot Utility");
    EXPECT_EQ(kSettingsSection, L"Settings");
    EXPECT_EQ(kDefaultCaption, L"ZenthaPix");
    EXPECT_EQ(kDefaultSaveType, L"Incremental");
    const std::array<std::wstring_view, 4> order = {L"MainLeft", L"MainTop", L"MainWidth",
                                                    L"MainHeight"};
    EXPECT_EQ(kGeometryKeys, order);
}

TEST(OpenWindowListTest, ClosesFromTheNewestDownToTheSecond) {
    OpenWindowList<char> windows;
    for (char w : {'M', 'P', 'H'}) windows.Opened(w);
    EXPECT_EQ(windows.ClosingOrder(), (std::vector<char>{'H', 'P'}));

    windows.Opened('P');  // shown again while open: keeps its place
    EXPECT_EQ(windows.ClosingOrder(), (std::vector<char>{'H', 'P'}));

    windows.Closed('P');
    windows.Opened('A');
    windows.Opened('P');  // closed and opened again: goes to the end
    EXPECT_EQ(windows.ClosingOrder(), (std::vector<char>{'P', 'A', 'H'}));

    OpenWindowList<char> alone;
    alone.Opened('M');
    EXPECT_TRUE(alone.ClosingOrder().empty());
    // Removing the last window must leave the list empty, although ClosingOrder had already left
    // that window out.
    alone.Closed('M');
    EXPECT_TRUE(alone.empty());
}

}  // namespace
}  // namespace glint
