#include "backdrop/tile_backdrop.h"

#include "backdrop/tile_grid.h"
#include "platform/form.h"

namespace glint {

void TileBackdrop(Form& window, const ImageBox& tile) {
    const auto& picture = tile.GetPicture();
    if (!picture) return;
    const std::int32_t width = RoundHalfEven(window.Width());
    const std::int32_t step = RoundHalfEven(tile.Width());
    ForEachTileOrigin(
        width, step,
        [&] {
            return RowBounds{RoundHalfEven(window.Height()), RoundHalfEven(tile.Height())};
        },
        [&](std::int32_t x, std::int32_t y) { window.PaintPicture(*picture, x, y); });
}

}  // namespace glint
