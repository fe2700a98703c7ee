// Rounding of the window system's floating-point twips to whole numbers.
// Portable: no Win32 here.
#pragma once

#include <cstdint>

namespace glint {

// Nearest whole number, an exact half going to the even neighbour (the way the
// window system's float twips become whole twips). Saturates instead of
// wrapping, and NaN gives 0, so a nonsense size can never turn negative.
std::int32_t RoundHalfEven(double value);

}  // namespace glint
