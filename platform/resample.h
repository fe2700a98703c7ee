// Scaling 32-bit pictures to another size, width and height independently.
// Portable: no Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glint {

// Pixels as 0xAARRGGBB, rows top-down, `width` pixels a row with nothing
// between rows.
struct PixelsView {
    const std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Scales to `width` x `height`. Shrinking averages every source pixel over
// the area it covers, so fine detail turns into its mean colour rather than
// into moiré; enlarging interpolates linearly between neighbours. Each
// channel, alpha included, is scaled alike. Empty when either size is not
// positive.
std::vector<std::uint32_t> Resample(PixelsView source, std::int32_t width, std::int32_t height);

}  // namespace glint
