/*
 * Checks how the text of the capture-area setting becomes a choice, and how a window rectangle
 * becomes the area to capture. The setting is tested in both directions, text to choice and choice
 * to text. The clipping tests pass rectangles to ClipToMonitors, a table of them against the
 * shared kMonitors layout, and expect one rectangle or no value when nothing is left.
 */
#include "capture/capture_area.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace glint {
namespace {

TEST(CaptureAreaSettingTest, OnlyTheExactGameWindowTextChoosesTheGameWindow) {
    EXPECT_EQ(CaptureAreaFromSetting(L"Game window"), CaptureAreaChoice::GameWindow);
    // Near misses fall back to the top-left area. The view of length 13 holds a NUL and an x after
    // the 11 matching characters, so a comparison that stopped at the NUL would wrongly accept it.
    for (std::wstring_view other :
         {std::wstring_view(L"Top-left 640 x 480"), std::wstring_view(L""),
          std::wstring_view(L"game window"), std::wstring_view(L"Game window "),
          std::wstring_view(L"Game"), std::wstring_view(L"Game window\0x", 13),
          std::wstring_view(L"\U0001F3AE")}) {
        EXPECT_EQ(CaptureAreaFromSetting(other), CaptureAreaChoice::TopLeft) << other.size();
    }
    for (CaptureAreaChoice choice : {CaptureAreaChoice::TopLeft, CaptureAreaChoice::GameWindow}) {
        EXPECT_EQ(CaptureAreaFromSetting(CaptureAreaSettingText(choice)), choice);
    }
    EXPECT_EQ(CaptureAreaSettingText(CaptureAreaChoice::TopLeft), L"Top-left 640 x 480");
}

// One 1920 x 1080 monitor at the origin, a 1280 x 1024 one left of it whose
// top is 200 pixels above, and a 1024 x 768 one above the main one.
const std::vector<ScreenRect> kMonitors = {
    {0, 0, 1920, 1080},
    {-1280, -200, 0, 824},
    {0, -768, 1024, 0},
};

// Right and bottom edges are exclusive: a window starting at x = 1920 shares no pixel with the
// main monitor. The result is one rectangle around the visible parts. For {-200, 700, 200, 1000}
// the left monitor ends at 824 but the main one shows rows down to 1000, so the result also covers
// a strip that lies on no monitor.
TEST(ClipToMonitorsTest, TheClientAreaLosesWhatLiesOutsideEveryMonitor) {
    struct Case {
        const char* what;
        ScreenRect window;
        std::optional<CaptureArea> kept;
    } const cases[] = {
        {"within the main monitor", {200, 150, 700, 450}, CaptureArea{200, 150, 700, 450}},
        {"filling the main monitor", {0, 0, 1920, 1080}, CaptureArea{0, 0, 1920, 1080}},
        {"on the left monitor, negative", {-1000, -100, -500, 300},
         CaptureArea{-1000, -100, -500, 300}},
        {"on the upper monitor", {100, -700, 600, -100}, CaptureArea{100, -700, 600, -100}},
        {"across the left and main monitors", {-300, 100, 300, 400},
         CaptureArea{-300, 100, 300, 400}},
        {"partly off the right edge", {1800, 900, 2100, 1200}, CaptureArea{1800, 900, 1920, 1080}},
        {"partly above the left monitor", {-500, -400, -100, 0}, CaptureArea{-500, -200, -100, 0}},
        {"across two monitors of different heights: one rectangle holds both parts",
         {-200, 700, 200, 1000},
         CaptureArea{-200, 700, 200, 1000}},
        {"left of every monitor", {-3000, 0, -1500, 500}, std::nullopt},
        {"above every monitor", {0, -2000, 500, -1000}, std::nullopt},
        {"right of every monitor", {1920, 0, 2500, 500}, std::nullopt},
        {"in the gap above the main monitor right of the upper one", {1100, -500, 1500, -100},
         std::nullopt},
        {"empty", {300, 300, 300, 500}, std::nullopt},
        {"upside down", {300, 500, 600, 300}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto kept = ClipToMonitors(c.window, kMonitors);
        // A mismatch here ends the test, so both optionals hold a value when they are dereferenced
        // below.
        ASSERT_EQ(kept.has_value(), c.kept.has_value());
        if (kept) {
            EXPECT_EQ(*kept, *c.kept);
        }
    }
}

TEST(ClipToMonitorsTest, NoMonitorsAndNumbersBeyondSixteenBits) {
    EXPECT_FALSE(ClipToMonitors({0, 0, 640, 480}, {}).has_value()) << "no monitor, nothing";
    const std::vector<ScreenRect> huge = {{-100000, -100000, 100000, 100000}};
    // The window lies wholly on the huge monitor, so only the 16-bit limits cut it: -50000 becomes
    // -32768 and 50000 becomes 32767.
    EXPECT_EQ(ClipToMonitors({-50000, 10, 50000, 20}, huge), (CaptureArea{-32768, 10, 32767, 20}));
    EXPECT_FALSE(ClipToMonitors({40000, 0, 50000, 100}, huge).has_value())
        << "wholly beyond the 16-bit range";
}

}  // namespace
}  // namespace glint
