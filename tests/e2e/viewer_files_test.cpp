// The picture viewer on the files that once ended it or fooled it: a
// kilobyte of RLE picturing sixteen million rows, nine million black and
// white columns, and files named like devices; walked with the arrow keys,
// run through with the keys held down, and closed while a picture loads.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "glint_process.h"
#include "tests/support/reference_bmp.h"
#include "viewer_fixture.h"
#include "window_pixels.h"

namespace e2e {
namespace {

using namespace viewer;

// 1 x 16,086,020 in RLE8, about 1 KB: 240 white rows at the bottom, then
// the end-of-bitmap code; the rest is skipped, black. The preview width
// times this height wraps 32 bits.
constexpr std::int64_t kTallHeight = 16'086'020;
constexpr std::int64_t kTallWhiteRows = 240;

std::vector<std::uint8_t> TallFile() {
    std::vector<std::uint8_t> stream;
    for (int k = 0; k < kTallWhiteRows; ++k) stream.insert(stream.end(), {1, 1, 0, 0});
    stream.insert(stream.end(), {0, 1});
    std::vector<std::uint8_t> file =
        glint::MadeUpBmpHeader(1, static_cast<std::int32_t>(kTallHeight), 8, glint::kBiRle8, {0, 0xffffff}, stream.size());
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// 9,000,000 x 4 at 1 bpp, black and white columns one pixel wide: 4.5 MB.
std::vector<std::uint8_t> StripesFile() {
    constexpr std::size_t kStride = (9'000'000 + 31) / 32 * 4;
    std::vector<std::uint8_t> file =
        glint::MadeUpBmpHeader(9'000'000, 4, 1, glint::kBiRgb, {0, 0xffffff}, kStride * 4);
    file.resize(file.size() + kStride * 4, 0x55);
    return file;
}

// Whether every pixel of the preview is mid grey: the true mean of black
// and white is 127.5, so 127 or 128 on a display that keeps eight bits a
// channel; within the display's step on a 16-bit one; and on a palette
// display its nearest colour, the palette's own 128 grey.
bool ShowsMidGrey(HWND viewer, std::string& seen) {
    RECT inner = PreviewOnScreen(viewer);
    ::InflateRect(&inner, -1, -1);
    const Pixels shown = GrabScreen(inner);
    const int depth = DisplayDepth();
    for (std::uint32_t pixel : shown.data) {
        bool grey = true;
        for (int c = 0; c < 3; ++c) {
            const int level = static_cast<int>((pixel >> (8 * c)) & 0xff);
            if (depth >= 24) grey = grey && level >= 127 && level <= 128;
            else if (depth >= 15) grey = grey && level >= 0x78 && level <= 0x87;
            else grey = grey && level == 0x80;
        }
        if (!grey) {
            char text[32];
            std::snprintf(text, sizeof text, "%06x", pixel);
            seen = text;
            return false;
        }
    }
    return !shown.data.empty();
}

// Whether the preview shows the tall picture: black, but for its last row,
// which the white rows fall in: their share of its span of rows, rounded.
bool ShowsTall(HWND viewer, std::string& seen) {
    RECT inner = PreviewOnScreen(viewer);
    ::InflateRect(&inner, -1, -1);
    const Pixels shown = GrabScreen(inner);
    const std::int64_t rows = shown.height;
    const auto level = static_cast<std::uint32_t>((2 * 255 * kTallWhiteRows * rows + kTallHeight) / (2 * kTallHeight));
    const std::uint32_t kept = KeptBits();
    const std::uint32_t last = DisplayDepth() >= 15 ? level * 0x010101u & kept : 0;
    for (int y = 0; y < shown.height; ++y) {
        const std::uint32_t want = y == shown.height - 1 ? last : 0;
        for (int x = 0; x < shown.width; ++x) {
            if ((shown.at(x, y) & kept) != want) {
                seen = "row " + std::to_string(y) + ": " + std::to_string(shown.at(x, y));
                return false;
            }
        }
    }
    return shown.height > 0;
}

struct Listed {
    const wchar_t* name;
    std::uint32_t colour;  // what its preview shows, where it is one colour
};

// In the list's order.
constexpr Listed kFiles[] = {
    {L"aux.bmp", kRed},  {L"com1.bmp", kLime},   {L"con.bmp", kBlue},   {L"lpt1.bmp", kYellow},
    {L"nul.bmp", kMagenta}, {L"stripes.bmp", 0}, {L"tall.bmp", 0},
};
constexpr int kStripes = 5;
constexpr int kTall = 6;

class ViewerFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::Clear();
        for (const Listed& f : kFiles) {
            if (f.name == std::wstring(L"stripes.bmp")) {
                WriteBytes(directory_.File(f.name), StripesFile());
            } else if (f.name == std::wstring(L"tall.bmp")) {
                const auto tall = TallFile();
                ASSERT_LE(tall.size(), 1100u);
                WriteBytes(directory_.File(f.name), tall);
            } else {
                WriteBytes(directory_.File(f.name), OneColourFile(f.colour));
            }
        }
        glint_ = std::make_unique<Glint>(directory_.path());
        ASSERT_TRUE(glint_->Started());
    }
    void TearDown() override {
        glint_.reset();
        settings::Clear();
    }

    // Whether entry `index` is selected and its picture shown.
    static bool Shows(HWND viewer, int index, std::string& seen) {
        if (Selected(viewer) != index) return false;
        if (index == kStripes) return ShowsMidGrey(viewer, seen);
        if (index == kTall) return ShowsTall(viewer, seen);
        return ShowsOnly(viewer, kFiles[index].colour);
    }

    TempDirectory directory_;
    std::unique_ptr<Glint> glint_;
};

TEST_F(ViewerFilesTest, TheArrowKeysWalkThroughTallWideAndDeviceNamedFiles) {
    const HWND viewer = OpenViewer(*glint_, std::size(kFiles));
    ASSERT_NE(viewer, nullptr);
    std::vector<std::wstring> names;
    for (const Listed& f : kFiles) names.emplace_back(f.name);
    ASSERT_EQ(Entries(viewer), names);

    PressKeys({VK_HOME});
    for (int index = 0; index < static_cast<int>(std::size(kFiles)); ++index) {
        SCOPED_TRACE(Narrow(kFiles[index].name));
        if (index > 0) PressKeys({VK_DOWN});
        std::string seen;
        EXPECT_TRUE(WaitFor([&] { return Shows(viewer, index, seen); }))
            << "its own picture is not shown; seen " << seen;
        ASSERT_FALSE(glint_->Exited()) << "the program ended";
        ASSERT_EQ(glint_->FindDialog(), nullptr) << Narrow(Glint::DialogText(glint_->FindDialog()));
    }
}

TEST_F(ViewerFilesTest, KeysHeldDownShowTheFileWhereTheyStop) {
    const HWND viewer = OpenViewer(*glint_, std::size(kFiles));
    ASSERT_NE(viewer, nullptr);
    std::string seen;
    PressKeys({VK_HOME});
    ASSERT_TRUE(WaitFor([&] { return Shows(viewer, 0, seen); }));
    // Faster than the stripes load: those passed over are never shown.
    for (int k = 0; k < kTall; ++k) PressKeys({VK_DOWN});
    EXPECT_TRUE(WaitFor([&] { return Shows(viewer, kTall, seen); })) << seen;
    for (int k = 0; k < kTall; ++k) PressKeys({VK_UP});
    EXPECT_TRUE(WaitFor([&] { return Shows(viewer, 0, seen); })) << seen;
    // Once the program is idle, no late picture of a file passed over has
    // taken the place of the one selected.
    ASSERT_TRUE(glint_->Settled());
    EXPECT_TRUE(Shows(viewer, 0, seen)) << seen;
}

TEST_F(ViewerFilesTest, ClosingTheViewerOrTheProgramWhileAPictureLoadsIsClean) {
    HWND viewer = OpenViewer(*glint_, std::size(kFiles));
    ASSERT_NE(viewer, nullptr);
    ::SendMessageW(List(viewer), LB_SETCURSEL, kStripes - 1, 0);
    PressKeys({VK_DOWN});  // the stripes: a moment's work
    ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == kStripes; }));
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(viewer); }));
    ASSERT_FALSE(glint_->Exited());

    viewer = OpenViewer(*glint_, std::size(kFiles));
    ASSERT_NE(viewer, nullptr) << "the viewer opens again";
    ::SendMessageW(List(viewer), LB_SETCURSEL, kStripes - 1, 0);
    PressKeys({VK_DOWN});
    ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == kStripes; }));
    ::PostMessageW(glint_->main(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(glint_->WaitForExit()) << "the program did not end";
    EXPECT_EQ(glint_->ExitCode(), 0u);
}

}  // namespace
}  // namespace e2e
