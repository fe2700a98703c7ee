// The part of the display a capture copies. Portable: no Win32 here.
#pragma once

#include <cstdint>

namespace glint {

// Display pixels, right and bottom exclusive, held as the program's 16-bit
// numbers.
struct CaptureArea {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
};

// The display's top-left corner, where the players keep the game's window.
inline constexpr CaptureArea kTopLeftArea{0, 0, 640, 480};
inline constexpr int kCaptureWidth = kTopLeftArea.Width();
inline constexpr int kCaptureHeight = kTopLeftArea.Height();

}  // namespace glint
