#include "window_pixels.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "glint_process.h"
#include "platform/twips.h"
#include "resource_ids.h"

namespace e2e {

std::optional<glint::IndexedImage> ShippedTile() {
    const std::wstring exe = ProgramDirectory() + L"\\Glint.exe";
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<glint::IndexedImage> tile;
    if (HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_TILE_GIF), RT_RCDATA)) {
        const auto* data =
            static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, found)));
        tile = glint::DecodeGif(std::span(data, ::SizeofResource(module, found)));
    }
    ::FreeLibrary(module);
    return tile;
}

namespace {

// An 8-bit bitmap resource: the file without its 14-byte file header, that
// is the info header, the colour table, then the rows from the bottom up.
std::optional<Pixels> Decode8BitBitmap(std::span<const std::uint8_t> bytes) {
    BITMAPINFOHEADER header{};
    if (bytes.size() < sizeof header) return std::nullopt;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.biBitCount != 8 || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight <= 0 || header.biClrUsed > 256) {
        return std::nullopt;
    }
    const std::size_t colours = header.biClrUsed ? header.biClrUsed : 256;
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) + 3) & ~std::size_t{3};
    const std::size_t first = header.biSize + colours * 4;
    if (bytes.size() < first + stride * static_cast<std::size_t>(header.biHeight)) {
        return std::nullopt;
    }
    Pixels pixels;
    pixels.width = header.biWidth;
    pixels.height = header.biHeight;
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* row =
            bytes.data() + first + stride * static_cast<std::size_t>(pixels.height - 1 - y);
        for (int x = 0; x < pixels.width; ++x) {
            if (row[x] >= colours) return std::nullopt;
            const std::uint8_t* quad = bytes.data() + header.biSize + std::size_t{row[x]} * 4;
            pixels.data.push_back((std::uint32_t{quad[2]} << 16) | (std::uint32_t{quad[1]} << 8) |
                                  quad[0]);
        }
    }
    return pixels;
}

}  // namespace

std::optional<Pixels> ShippedBanner() {
    const std::wstring exe = ProgramDirectory() + L"\\Glint.exe";
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<Pixels> banner;
    if (HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_BANNER_BMP), RT_BITMAP)) {
        const auto* data =
            static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, found)));
        if (data) banner = Decode8BitBitmap(std::span(data, ::SizeofResource(module, found)));
    }
    ::FreeLibrary(module);
    return banner;
}

std::uint32_t TileColourAt(const glint::IndexedImage& tile, int x, int y) {
    const auto index = static_cast<std::size_t>((y % tile.height) * tile.width + x % tile.width);
    return tile.palette[tile.pixels[index]] & KeptBits();
}

std::uint32_t KeptBits() {
    static const std::uint32_t kept = DisplayDepth() == 16 ? 0xf8f8f8 : 0xffffff;
    return kept;
}

bool IsBlendOf(std::uint32_t seen, std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const auto s = (seen >> shift) & 0xff, x = (a >> shift) & 0xff, y = (b >> shift) & 0xff;
        if (s < std::min(x, y) || s > std::max(x, y)) return false;
    }
    return true;
}

RECT ClientPixels(const glint::TwipRect& box) {
    const int dpi = DisplayDpi();
    const int left = glint::TwipsToPixels(box.left, dpi);
    const int top = glint::TwipsToPixels(box.top, dpi);
    return RECT{left, top, left + glint::TwipsToPixels(box.width, dpi),
                top + glint::TwipsToPixels(box.height, dpi)};
}

RECT ClientOnScreen(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace e2e
