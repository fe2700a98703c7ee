// The main window's tiled backdrop as it reaches the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "app/frmMain_design.h"
#include "glint_process.h"
#include "window_pixels.h"

namespace e2e {
namespace {

// Grabs the client area and holds each pixel against the tile's colour at the same client
// coordinates. The two child windows are left out, and the two labels have rules of their own.
TEST(BackdropTest, TilesCoverTheMainWindowUnderItsLabels) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "the pixel layout is checked at 96 dpi";
    if (DisplayDepth() < 16) GTEST_SKIP() << "a palette display shows the tile in its nearest colours";
    settings::Clear();
    const auto tile = ShippedTile();
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->width, 145);
    ASSERT_EQ(tile->height, 100);
    const std::uint32_t kept = KeptBits();
    auto tileAt = [&](int x, int y) { return TileColourAt(*tile, x, y); };

    TempDirectory directory;
    Glint glint(directory.path());
    ASSERT_TRUE(glint.Started());
    ASSERT_TRUE(glint.Activate());
    const RECT client = glint.ClientOnScreen();

    RECT children[2];
    // GetWindowRect answers in screen coordinates while the grab starts at the client area's
    // corner, so each rectangle is shifted by that corner. The index moves on only in the second
    // call, after both have used it.
    for (int i = 0; HWND child : {glint.CaptureButton(), glint.PrefixBox()}) {
        ::GetWindowRect(child, &children[i]);
        ::OffsetRect(&children[i++], -client.left, -client.top);
    }
    const auto& controls = glint::frmMain_design::kControls;
    const RECT saveType = ClientPixels(glint::ControlNamed(controls, L"lblSaveType").box);
    const RECT counter = ClientPixels(glint::ControlNamed(controls, L"Label2").box);
    const std::uint32_t buttonFace = SystemColour(COLOR_BTNFACE);

    // The window may take a moment to reach the screen; wait for the check
    // to hold, then report what was seen last.
    std::string problem;
    // Each attempt starts with fresh counts and an emptied problem, so a half-painted early grab
    // leaves nothing behind in the final report.
    WaitFor([&] {
        const Pixels pixels = GrabScreen(client);
        int yellow = 0, faceInLabel = 0, wrong = 0;
        problem.clear();
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const POINT p{x, y};
                if (::PtInRect(&children[0], p) || ::PtInRect(&children[1], p)) continue;
                const std::uint32_t seen = pixels.at(x, y) & kept;
                bool ok = seen == tileAt(x, y);
                if (::PtInRect(&saveType, p)) {
                    // Opaque: its own face colour and its text, never a tile.
                    ok = seen != tileAt(x, y);
                    faceInLabel += seen == (buttonFace & kept);
                } else if (::PtInRect(&counter, p) && !ok) {
                    // Yellow text, its edges possibly smoothed into the tile.
                    yellow += seen == (0xffff00 & kept);
                    // Only pixels that differ from the tile get here, so a bare tile pixel inside
                    // the label passes without counting as yellow.
                    ok = IsBlendOf(seen, tileAt(x, y), 0xffff00 & kept);
                }
                // The count goes up for every bad pixel, but only the first one is described,
                // which keeps the message short.
                if (!ok && wrong++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "(%d, %d) is %06x, the tile there %06x", x,
                                  y, seen, tileAt(x, y));
                    problem = text;
                }
            }
        }
        if (wrong) problem = std::to_string(wrong) + " pixels wrong, first " + problem;
        if (yellow < 10) problem += "; the counter shows " + std::to_string(yellow) + " yellow";
        // Text covers part of the label, so half its area in face colour is enough: a 100 by 20
        // label needs 1000 such pixels.
        const LONG labelArea = (saveType.right - saveType.left) * (saveType.bottom - saveType.top);
        if (faceInLabel < labelArea / 2) problem += "; the save-type label is not opaque";
        return problem.empty();
    });
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace e2e
