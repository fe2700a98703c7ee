#include "backdrop/tile_backdrop.h"

#include "backdrop/tile_grid.h"
#include "platform/application.h"
#include "platform/form.h"

namespace glint {

namespace {

// Visits the tile origins of the window's grid, in twips.
template <typename Draw>
void ForEachTile(const Form& window, const ImageBox& tile, Draw draw) {
    const std::int32_t width = RoundHalfEven(window.Width());
    const std::int32_t step = RoundHalfEven(tile.Width());
    ForEachTileOrigin(
        width, step,
        [&] {
            return RowBounds{RoundHalfEven(window.Height()), RoundHalfEven(tile.Height())};
        },
        draw);
}

// The grid drawn into a bitmap of the window's client size, in the window's
// own pixel format, so copying it onto the window converts nothing.
std::shared_ptr<Picture> DrawGrid(const Form& window, const ImageBox& tile, const Picture& picture,
                                  int width, int height) {
    window_dc screen(window.hwnd());
    if (!screen || width <= 0 || height <= 0) return nullptr;
    // Declared first so it outlives the memory context it is selected into.
    unique_hbitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
    unique_hdc memory(::CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory) return nullptr;
    {
        select_guard selected(memory.get(), bitmap.get());
        ForEachTile(window, tile, [&](std::int32_t x, std::int32_t y) {
            picture.Draw(memory.get(), window.ToPixels(x), window.ToPixels(y));
        });
    }
    return Picture::FromBitmap(std::move(bitmap));
}

}  // namespace

void TileBackdrop(Form& window, const ImageBox& tile, BackdropCache& cache) {
    const auto& picture = tile.GetPicture();
    if (!picture) return;
    RECT client{};
    ::GetClientRect(window.hwnd(), &client);
    // The display's depth changes only with a display change, which the
    // count covers.
    const BackdropCache::Key key{picture.get(), client.right, client.bottom, window.Dpi(),
                                 Application::Get().DisplayChanges()};
    if (!cache.drawn_ || !(cache.key_ == key)) {
        cache.drawn_ = DrawGrid(window, tile, *picture, key.width, key.height);
        cache.key_ = key;
    }
    if (cache.drawn_) {
        window.PaintPicture(*cache.drawn_, 0, 0);
        return;
    }
    // No memory for the bitmap: the tiles straight onto the window.
    ForEachTile(window, tile,
                [&](std::int32_t x, std::int32_t y) { window.PaintPicture(*picture, x, y); });
}

}  // namespace glint
