// Grid arithmetic of the tiled backdrop. Portable: no Win32 here.
#pragma once

#include <cstdint>

#include "platform/rounding.h"

namespace glint {

struct RowBounds {
    std::int32_t height;  // inclusive bound for row origins
    std::int32_t step;    // tile height
};

// Visits tile origins column by column, left to right, each column top to
// bottom, on a grid whose columns start at every multiple of `step` from 0 up
// to and including `width`. `readRows` is asked for the row bounds at the start
// of every column. Positions are kept wider than 16 bits, so a window beyond
// 32767 twips is still covered to its edge and never loops or goes negative; a
// step that is not positive draws nothing rather than looping forever.
template <typename ReadRows, typename Draw>
void ForEachTileOrigin(std::int32_t width, std::int32_t step, ReadRows readRows, Draw draw) {
    if (step <= 0) return;
    for (std::int64_t x = 0; x <= width; x += step) {
        const RowBounds rows = readRows();
        if (rows.step <= 0) return;
        for (std::int64_t y = 0; y <= rows.height; y += rows.step) {
            draw(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        }
    }
}

}  // namespace glint
