// What the About and Help windows show: the screen against the same design
// drawn by the test with the program's fonts, over the shipped backdrop tile;
// and whether every label's text fits its box at the display's DPI.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "design_render.h"
#include "glint_process.h"
#include "info_windows.h"
#include "platform/fonts.h"
#include "window_pixels.h"

namespace e2e {
namespace {

// A small difference from the design, which the comparison must notice.
struct Change {
    const char* what;
    std::function<void(glint::ControlDesign& row, int dpi)> apply;
    const wchar_t* control;
};

class InfoRenderingTest : public InfoWindowFixture {
protected:
    void SetUp() override {
        if (DisplayDepth() < 16) {
            GTEST_SKIP() << "a palette display shows the tiles and the text in its nearest colours";
        }
        tile_ = ShippedTile();
        ASSERT_TRUE(tile_);
        const auto banner = ShippedBanner();
        ASSERT_TRUE(banner);
        pictures_[L"Image1"] = *banner;
        InfoWindowFixture::SetUp();
    }

    DesignRendering Render(const std::vector<glint::ControlDesign>& rows,
                           const Pixels& seen) const {
        return RenderDesign(rows, seen.width, seen.height, *tile_, pictures_, DisplayDpi());
    }

    // The screen `seen`, which shows the design, compared with the design
    // changed a little: the check must tell the two apart.
    void ExpectNoticed(const Pixels& seen, const Change& change) const {
        auto rows = RowsAsLoaded(Design());
        for (auto& row : rows) {
            if (std::wstring_view(row.name) == change.control) change.apply(row, DisplayDpi());
        }
        EXPECT_NE(Differences(seen, Render(rows, seen)), "")
            << "the check would not notice " << change.what;
    }

    // Waits for the window's client area to show the design as loaded;
    // `seen` keeps the last look at it. Empty when it did.
    std::string WaitUntilShown(HWND window, Pixels& seen) const {
        const auto rows = RowsAsLoaded(Design());
        std::string problem = "never looked";
        WaitFor([&] {
            seen = GrabScreen(ClientOnScreen(window));
            problem = Differences(seen, Render(rows, seen));
            return problem.empty();
        });
        return problem;
    }

    // The OK button draws itself over the tiles once the window's own paint
    // has covered it: most of its pixels are then not the tile's.
    void ExpectTheButtonShows(HWND window) const {
        const glint::ControlDesign& row = glint::ControlNamed(Design().controls, L"cmdOK");
        const RECT box = ClientPixels(row.box);
        int tiles = 0;
        EXPECT_TRUE(WaitFor([&] {
            const Pixels seen = GrabScreen(ClientOnScreen(window));
            tiles = 0;
            for (int y = box.top; y < box.bottom; ++y) {
                for (int x = box.left; x < box.right; ++x) {
                    tiles += (seen.at(x, y) & KeptBits()) == TileColourAt(*tile_, x, y);
                }
            }
            return tiles < (box.right - box.left) * (box.bottom - box.top) / 2;
        })) << "the OK button of \"" << Narrow(WindowText(window)) << "\" stays covered by the tiles ("
            << tiles << " of its pixels)";
    }

    std::optional<Pixels> tile_;
    std::map<std::wstring, Pixels> pictures_;
};

TEST_P(InfoRenderingTest, ShowsTheDesignOverTheBackdropEachTimeItOpens) {
    const HWND window = Open();
    ASSERT_NE(window, nullptr);
    Pixels seen;
    EXPECT_EQ(WaitUntilShown(window, seen), "");
    ExpectTheButtonShows(window);

    // The same look compared with designs that differ a little: the check
    // must notice each.
    const Change changes[] = {
        {"the design-time title", [](auto& row, int) { row.caption = L"Application Title"; },
         L"lblTitle"},
        {"the design-time version", [](auto& row, int) { row.caption = L"Version"; },
         L"lblVersion"},
        {"the version three pixels to the left",
         [](auto& row, int dpi) { row.box.left -= 3 * 1440.0 / dpi; }, L"lblVersion"},
        {"the credit line or menu heading one pixel lower",
         [](auto& row, int dpi) { row.box.top += 1440.0 / dpi; }, L"Label1"},
        {"the title centred", [](auto& row, int) { row.look.alignment = glint::Alignment::Centre; },
         L"lblTitle"},
        {"the version in the title's font", [](auto& row, int) { row.look.font.bold = true; },
         L"lblVersion"},
    };
    for (const Change& change : changes) ExpectNoticed(seen, change);

    // Closed and opened again: loaded again, with the same texts.
    PressKeys({VK_ESCAPE});
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
    const HWND again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WaitUntilShown(again, seen), "") << "after reopening";
    ExpectTheButtonShows(again);
}

// Help's own lines keep their leading spaces and its paragraphs their
// alignment; dropping any of them changes what the screen must show.
using HelpTextTest = InfoRenderingTest;

TEST_P(HelpTextTest, TheSpacesAndAlignmentOfTheHelpTextShow) {
    const HWND window = Open();
    ASSERT_NE(window, nullptr);
    Pixels seen;
    ASSERT_EQ(WaitUntilShown(window, seen), "");
    auto text = [](const wchar_t* changed) {
        return [changed](glint::ControlDesign& row, int) { row.caption = changed; };
    };
    auto left = [](glint::ControlDesign& row, int) { row.look.alignment = glint::Alignment::Left; };
    const Change changes[] = {
        {"the item line without its three leading spaces",
         text(L"Picture Viewer - displays thumbnails of captured images."), L"Label2"},
        {"one leading space instead of three", text(L" Contents - this screen."), L"Label5"},
        {"the website line without its leading spaces",
         text(L"The Bramblegate Website - opens your browser to the Bramblegate website"),
         L"Label6"},
        {"a mark in the blank line", text(L"    ."), L"Label7"},
        {"the paragraph on capturing left-aligned", left, L"Label9"},
        {"the version left-aligned", left, L"lblVersion"},
    };
    for (const Change& change : changes) ExpectNoticed(seen, change);
}

INSTANTIATE_TEST_SUITE_P(, HelpTextTest, ::testing::Values(kHelp),
                         [](const auto& info) { return InfoWindowName(info.param); });

// With paint clipping off a paint reaches only what was uncovered, and the
// OK button repaints itself on top: after a window of the test's own covers
// the lower right of the window and goes, the screen is whole again.
TEST_P(InfoRenderingTest, AnUncoveredPartIsPaintedAgainWithTheButtonOnTop) {
    const HWND window = Open();
    ASSERT_NE(window, nullptr);
    Pixels seen;
    ASSERT_EQ(WaitUntilShown(window, seen), "");

    const RECT client = ClientOnScreen(window);
    const RECT cover{(client.left + client.right) / 2, (client.top + client.bottom) / 2,
                     client.right + 10, client.bottom + 10};
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"GlintE2ECover";
    ::RegisterClassW(&wc);
    HWND coverWindow =
        ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, wc.lpszClassName, L"",
                          WS_POPUP | WS_VISIBLE, cover.left, cover.top, cover.right - cover.left,
                          cover.bottom - cover.top, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(coverWindow, nullptr);
    EXPECT_TRUE(WaitFor([&] {
        const Pixels now = GrabScreen(RECT{cover.left, cover.top, cover.left + 4, cover.top + 4});
        return (now.at(2, 2) & 0xffffff) == 0xffffff;
    })) << "the covering window shows";
    ::DestroyWindow(coverWindow);

    EXPECT_EQ(WaitUntilShown(window, seen), "") << "after the uncovered part was painted";
    ExpectTheButtonShows(window);
}

INSTANTIATE_TEST_SUITE_P(, InfoRenderingTest, ::testing::Values(kAbout, kHelp),
                         [](const auto& info) { return InfoWindowName(info.param); });

// Every label's text, as loaded, fits its box with the font the program
// uses at this DPI: its words wrap within the width, and every line shows
// down to its baseline. Only the last line's descenders may be cut: the Help
// title, as designed, wraps onto a second line that its box holds but for
// the last two pixels, also in MS Sans Serif itself.
TEST(InfoTextFitTest, EveryLabelsTextFitsItsBox) {
    const int dpi = DisplayDpi();
    HDC screen = ::GetDC(nullptr);
    std::string problems;
    for (const InfoWindow& window : {kAbout, kHelp}) {
        for (const glint::ControlDesign& row : RowsAsLoaded(window.design)) {
            if (row.kind != glint::ControlKind::Label) continue;
            const RECT box = ClientPixels(row.box);
            const LONG width = box.right - box.left;
            const LONG height = box.bottom - box.top;
            const glint::unique_hfont font = glint::CreateDesignFont(row.look.font, dpi);
            const HGDIOBJ old = ::SelectObject(screen, font.get());
            RECT needed{0, 0, width, 0};
            ::DrawTextW(screen, row.caption, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            TEXTMETRICW metrics{};
            ::GetTextMetricsW(screen, &metrics);
            wchar_t face[LF_FACESIZE] = {};
            ::GetTextFaceW(screen, LF_FACESIZE, face);
            ::SelectObject(screen, old);
            const LONG lines = metrics.tmHeight ? needed.bottom / metrics.tmHeight : 0;
            const LONG baseline = lines ? needed.bottom - metrics.tmDescent : 0;
            if (needed.right > width || baseline > height) {
                problems += std::string(window.name) + "." + Narrow(row.name) + ": " +
                            std::to_string(lines) + " lines need " + std::to_string(needed.right) +
                            " x " + std::to_string(baseline) + " pixels to the last baseline (" +
                            std::to_string(needed.bottom) + " in all) in a box of " +
                            std::to_string(width) + " x " + std::to_string(height) + " (" +
                            Narrow(face) + "); ";
            }
        }
    }
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(problems, "") << "at " << dpi << " dpi";
}

}  // namespace
}  // namespace e2e
