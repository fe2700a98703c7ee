// Covers a window's client area with the backdrop tile, repeated in a grid.
#pragma once

#include <memory>

#include "platform/picture.h"

namespace glint {

class Form;
class ImageBox;

// One window's backdrop, drawn once into a bitmap of the client area's size
// and copied onto the window at each paint. It is drawn again when the
// window's client size, the display (its depth, a display change) or the DPI
// is no longer what it was drawn for.
class BackdropCache {
public:
    BackdropCache() = default;
    BackdropCache(const BackdropCache&) = delete;
    BackdropCache& operator=(const BackdropCache&) = delete;

private:
    friend void TileBackdrop(Form& window, const ImageBox& tile, BackdropCache& cache);
    struct Key {
        const Picture* tile = nullptr;
        int width = 0;
        int height = 0;
        int dpi = 0;
        unsigned displayChanges = 0;
        bool operator==(const Key&) const = default;
    };
    std::shared_ptr<Picture> drawn_;
    Key key_;
};

// Draws the tile held by `tile` with its top-left corners on the grid over the
// window's whole outer size, so the client area is always covered; what falls
// outside the client area is clipped. The grid is drawn into `cache` when the
// cache does not fit the window any more, and the cache onto the window.
void TileBackdrop(Form& window, const ImageBox& tile, BackdropCache& cache);

}  // namespace glint
