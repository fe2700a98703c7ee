// Twips (1/1440 inch) against display pixels at the display's real DPI.
// Portable: no Win32 here.
#pragma once

#include <cstdint>

#include "platform/rounding.h"

namespace glint {

inline double TwipsPerPixel(int dpi) { return 1440.0 / (dpi > 0 ? dpi : 96); }

inline std::int32_t TwipsToPixels(double twips, int dpi) {
    return RoundHalfEven(twips / TwipsPerPixel(dpi));
}

inline double PixelsToTwips(double pixels, int dpi) { return pixels * TwipsPerPixel(dpi); }

// Font heights are given in points; a point is 20 twips.
inline std::int32_t PointsToPixels(double points, int dpi) {
    return RoundHalfEven(points * (dpi > 0 ? dpi : 96) / 72.0);
}

}  // namespace glint
