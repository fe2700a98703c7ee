#include "window_pixels.h"

#include <algorithm>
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
