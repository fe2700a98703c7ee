// What the tests need to check a window's pixels on the screen: the backdrop
// tile as the program file carries it, the bits the display keeps, where a
// design's twips land in pixels, and a label's text told from its background.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "glint_process.h"
#include "platform/design.h"

namespace e2e {

// The pixels of the backdrop tile that Glint.exe carries, as Pillow decoded
// resources/tile.gif at build time (not the program's own decoder), after a
// check that the program carries those very bytes. Empty, with a failure
// added to the test, when they cannot be had.
std::optional<Pixels> ShippedTile();
// The Help window's banner as Glint.exe carries it, at 32 bits a pixel.
std::optional<Pixels> ShippedBanner();

// The tile's colour at client pixel (x, y) of a window whose backdrop starts
// at its client area's top-left corner, in the bits the display keeps.
std::uint32_t TileColourAt(const Pixels& tile, int x, int y);

// The bits of each channel (0x00RRGGBB) that survive the display: GDI widens
// a 16-bit display's 5-bit channels by repeating their top bits, and not every
// path does that alike, so only the top five of each are compared there.
std::uint32_t KeptBits();

// Whether every channel of `seen` lies between those of `a` and `b`, as on
// the smoothed edge of text drawn over a background.
bool IsBlendOf(std::uint32_t seen, std::uint32_t a, std::uint32_t b);

// A design box in client pixels at the display's DPI, rounded as the program
// rounds.
RECT ClientPixels(const glint::TwipRect& box);

// The window's client area on the screen.
RECT ClientOnScreen(HWND window);

// Which pixels of a rectangle are a text's ink, row by row.
struct InkMask {
    int width = 0;
    int height = 0;
    std::vector<bool> ink;

    int Count() const;
    // The first and the last column with ink; -1 for both when there is none.
    int Left() const;
    int Right() const;
    // The columns from `left`, `width` of them.
    InkMask Columns(int left, int width) const;
    bool operator==(const InkMask&) const = default;
};

// The pixels of a screen rectangle for which `isInk` holds (0x00RRGGBB).
InkMask ScreenInk(const RECT& rect, const std::function<bool(std::uint32_t)>& isInk);

// Whether `seen` is nearer to `ink` than to `paper` (0x00RRGGBB): text told
// from its background on any display, a palette display's dithered
// background included.
bool NearerTo(std::uint32_t seen, std::uint32_t ink, std::uint32_t paper);

// A system colour as 0x00RRGGBB.
std::uint32_t SystemColour(int index);

}  // namespace e2e
