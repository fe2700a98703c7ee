// A picture that owns its pixels: a bitmap in the display's format, or an icon.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "platform/handles.h"
#include "platform/resample.h"

namespace glint {

struct IndexedImage;

class Picture {
public:
    Picture() = default;
    static std::shared_ptr<Picture> FromBitmap(unique_hbitmap bitmap);
    static std::shared_ptr<Picture> FromIcon(unique_hicon icon, int width, int height);
    // Builds a bitmap compatible with the display, so that drawing it is a
    // plain copy with no format conversion on every paint.
    static std::shared_ptr<Picture> FromIndexedImage(const IndexedImage& image);
    // A 32-bit DIB section holding a copy of the pixels (0xAARRGGBB, drawn
    // opaquely).
    static std::shared_ptr<Picture> FromPixels(PixelsView pixels);

    int width() const { return width_; }    // pixels
    int height() const { return height_; }  // pixels
    HBITMAP bitmap() const { return bitmap_.get(); }

    // Draws at natural size with its top-left corner at (x, y), opaquely.
    bool Draw(HDC dc, int x, int y) const;
    // Scales to fill the rectangle, width and height independently.
    bool DrawStretched(HDC dc, const RECT& target) const;

private:
    unique_hbitmap bitmap_;
    unique_hicon icon_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace glint
