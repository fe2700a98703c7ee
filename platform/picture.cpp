#include "platform/picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gif/gif_decoder.h"
#include "platform/dib32.h"

namespace glint {

// Takes ownership even on failure: the handle is then released with the parameter.
std::shared_ptr<Picture> Picture::FromBitmap(unique_hbitmap bitmap) {
    BITMAP info{};
    if (!bitmap || ::GetObjectW(bitmap.get(), sizeof info, &info) != sizeof info) return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->bitmap_ = std::move(bitmap);
    picture->width_ = info.bmWidth;
    picture->height_ = info.bmHeight;
    return picture;
}

// The size is not checked against the icon; Draw scales the icon to it.
std::shared_ptr<Picture> Picture::FromIcon(unique_hicon icon, int width, int height) {
    if (!icon) return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->icon_ = std::move(icon);
    picture->width_ = width;
    picture->height_ = height;
    return picture;
}

std::shared_ptr<Picture> Picture::FromIndexedImage(const IndexedImage& image) {
    if (image.width <= 0 || image.height <= 0 || image.palette.empty()) return nullptr;
    struct Header {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = image.width;
    info.header.biHeight = -image.height;  // rows top-down, as decoded
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    const std::size_t colours = image.palette.size() < 256 ? image.palette.size() : 256;
    info.header.biClrUsed = static_cast<DWORD>(colours);
    for (std::size_t i = 0; i < colours; ++i) {
        const std::uint32_t rgb = image.palette[i];
        info.colours[i] =
            RGBQUAD{static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                    static_cast<BYTE>((rgb >> 16) & 0xFF), 0};
    }
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t stride = (width + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const auto row = static_cast<std::size_t>(y);
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(row * width), width,
                    rows.begin() + static_cast<std::ptrdiff_t>(row * stride));
    }
    window_dc screen(nullptr);
    if (!screen) return nullptr;
    unique_hbitmap bitmap(::CreateDIBitmap(screen.get(), &info.header, CBM_INIT, rows.data(),
                                           reinterpret_cast<const BITMAPINFO*>(&info),
                                           DIB_RGB_COLORS));
    return FromBitmap(std::move(bitmap));
}

std::shared_ptr<Picture> Picture::FromPixels(PixelsView pixels) {
    if (!pixels.pixels || pixels.width <= 0 || pixels.height <= 0) return nullptr;
    void* bits = nullptr;
    // Rows top-down, as given.
    unique_hbitmap section = CreateTopDown32BitDib(nullptr, pixels.width, pixels.height, bits);
    if (!section || !bits) return nullptr;
    // Rows of 32-bit pixels need no padding, so one copy covers the whole picture.
    std::copy_n(pixels.pixels,
                static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height),
                static_cast<std::uint32_t*>(bits));
    return FromBitmap(std::move(section));
}

bool Picture::Draw(HDC dc, int x, int y) const {
    if (icon_) {
        return ::DrawIconEx(dc, x, y, icon_.get(), width_, height_, 0, nullptr, DI_NORMAL) != FALSE;
    }
    if (!bitmap_) return false;
    unique_hdc memory(::CreateCompatibleDC(dc));
    if (!memory) return false;
    // Declared after the memory DC and so destroyed before it, while the DC still exists.
    select_guard selected(memory.get(), bitmap_.get());
    return ::BitBlt(dc, x, y, width_, height_, memory.get(), 0, 0, SRCCOPY) != FALSE;
}

bool Picture::DrawStretched(HDC dc, const RECT& target) const {
    const int w = target.right - target.left;
    const int h = target.bottom - target.top;
    if (w <= 0 || h <= 0) return true;
    if (icon_) {
        return ::DrawIconEx(dc, target.left, target.top, icon_.get(), w, h, 0, nullptr,
                            DI_NORMAL) != FALSE;
    }
    if (!bitmap_) return false;
    unique_hdc memory(::CreateCompatibleDC(dc));
    if (!memory) return false;
    select_guard selected(memory.get(), bitmap_.get());
    // Scaled already (the viewer's previews): a plain copy gives the same pixels.
    if (w == width_ && h == height_) {
        return ::BitBlt(dc, target.left, target.top, w, h, memory.get(), 0, 0, SRCCOPY) != FALSE;
    }
    // HALFTONE averages the pixels a shrink drops, so a 640 x 480 capture
    // still reads as a picture at thumbnail size. A palette display cannot
    // show the averages (Wine draws black there), so it takes whole pixels.
    const bool palette = (::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    const int oldMode = ::SetStretchBltMode(dc, palette ? COLORONCOLOR : HALFTONE);
    POINT oldOrigin{};
    ::SetBrushOrgEx(dc, 0, 0, &oldOrigin);
    const BOOL ok = ::StretchBlt(dc, target.left, target.top, w, h, memory.get(), 0, 0, width_,
                                 height_, SRCCOPY);
    ::SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    if (oldMode) ::SetStretchBltMode(dc, oldMode);
    return ok != FALSE;
}

}  // namespace glint
