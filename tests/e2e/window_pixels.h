// What the tests need to check a window's pixels on the screen: the backdrop
// tile as the program file carries it, the bits the display keeps, and where
// a design's twips land in pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "glint_process.h"
#include "platform/design.h"
#include "platform/gif_decoder.h"

namespace e2e {

// The backdrop tile exactly as Glint.exe carries it.
std::optional<glint::IndexedImage> ShippedTile();
// The Help window's banner as Glint.exe carries it, at 32 bits a pixel.
std::optional<Pixels> ShippedBanner();

// The tile's colour at client pixel (x, y) of a window whose backdrop starts
// at its client area's top-left corner, in the bits the display keeps.
std::uint32_t TileColourAt(const glint::IndexedImage& tile, int x, int y);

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

}  // namespace e2e
