// Covers a window's client area with the backdrop tile, repeated in a grid.
#pragma once

namespace glint {

class Form;
class ImageBox;

// Draws the tile held by `tile` with its top-left corners on the grid over the
// window's whole outer size, so the client area is always covered; what falls
// outside the client area is clipped.
void TileBackdrop(Form& window, const ImageBox& tile);

}  // namespace glint
