/*
 * Wraps values to 16 bits and counts tile origins along one axis.
 */
#include "backdrop/tile_grid.h"

namespace glint {

std::int16_t WrapToInt16(std::int32_t value) {
    const auto bits = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
    return static_cast<std::int16_t>(bits);
}

std::int32_t TileCount(std::int32_t bound, std::int32_t step) {
    if (step <= 0 || bound < 0) return 0;
    // Origin 0 counts too: bound 10, step 5 gives 3.
    return bound / step + 1;
}

}  // namespace glint
