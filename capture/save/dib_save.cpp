#include "capture/save/dib_save.h"

#include <cstdint>
#include <span>
#include <vector>

#include "bmp/bmp_writer.h"

namespace glint {

namespace {

struct DibInfo {
    BITMAPINFOHEADER header;
    // Room for three masks or a 256-entry colour table after the header.
    RGBQUAD colours[256];
};

// The bitmap's own format, as GetDIBits describes it.
bool QueryFormat(HDC dc, HBITMAP bitmap, DibInfo& dib) {
    dib = DibInfo{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    auto* info = reinterpret_cast<BITMAPINFO*>(&dib);
    // A zero bit count asks for the format; the first answer leaves the colour
    // masks (or the colour table) empty, and asking again fills them in.
    if (!::GetDIBits(dc, bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS)) return false;
    if (!::GetDIBits(dc, bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS)) return false;
    const WORD bits = dib.header.biBitCount;
    if (dib.header.biHeight < 0) dib.header.biHeight = -dib.header.biHeight;  // bottom-up
    dib.header.biSizeImage = 0;
    if (bits == 24 || bits <= 8) dib.header.biCompression = BI_RGB;
    return dib.header.biCompression == BI_RGB || dib.header.biCompression == BI_BITFIELDS;
}

std::uint32_t Rgb(const RGBQUAD& c) {
    return (std::uint32_t{c.rgbRed} << 16) | (std::uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
}

}  // namespace

unique_hbitmap CopyToDibSection(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || ::GetObjectW(bitmap, sizeof info, &info) != sizeof info) return {};
    window_dc screen(nullptr);
    DibInfo dib;
    if (!screen || !QueryFormat(screen.get(), bitmap, dib)) return {};
    void* bits = nullptr;
    unique_hbitmap section(::CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&dib),
                                              DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits) return {};
    // Straight into the section's memory: one read, no copy after it.
    const int rows = ::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(info.bmHeight), bits,
                                 reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS);
    if (rows != info.bmHeight) return {};
    return section;
}

namespace {

// A bottom-up DIB section's pixels, kept by `owner`; nothing for any other bitmap.
std::optional<DibPixels> SectionPixels(HBITMAP bitmap, std::shared_ptr<const void> owner) {
    DIBSECTION section{};
    if (!bitmap || ::GetObjectW(bitmap, sizeof section, &section) != sizeof section ||
        !section.dsBm.bmBits || section.dsBmih.biHeight <= 0) {
        return std::nullopt;
    }
    DibPixels pixels;
    DibDescription& description = pixels.description;
    description.width = section.dsBmih.biWidth;
    description.height = section.dsBmih.biHeight;
    description.bitsPerPixel = section.dsBmih.biBitCount;
    description.compression = section.dsBmih.biCompression;
    if (description.compression == BI_BITFIELDS) {
        description.masks = {section.dsBitfields[0], section.dsBitfields[1],
                             section.dsBitfields[2]};
    } else if (description.bitsPerPixel <= 8) {
        unique_hdc memory(::CreateCompatibleDC(nullptr));
        if (!memory) return std::nullopt;
        select_guard selected(memory.get(), bitmap);
        RGBQUAD colours[256];
        const UINT count = ::GetDIBColorTable(memory.get(), 0, 256, colours);
        for (UINT i = 0; i < count; ++i) description.colourTable.push_back(Rgb(colours[i]));
    }
    if (EncodeBmpHeader(description).empty()) return std::nullopt;
    ::GdiFlush();  // drawing into the section may still be queued
    const std::size_t size = DibStride(description.width, description.bitsPerPixel) *
                             static_cast<std::size_t>(description.height);
    pixels.rows =
        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(section.dsBm.bmBits), size);
    pixels.owner = std::move(owner);
    return pixels;
}

}  // namespace

std::optional<DibPixels> SharedDibPixels(const std::shared_ptr<const Picture>& picture) {
    if (!picture || !picture->bitmap()) return std::nullopt;
    if (auto pixels = SectionPixels(picture->bitmap(), picture)) return pixels;
    // A device-dependent bitmap (or a top-down section): a copy made in its
    // own format, kept with its pixels.
    auto copy = std::make_shared<unique_hbitmap>(CopyToDibSection(picture->bitmap()));
    if (!*copy) return std::nullopt;
    const HBITMAP section = copy->get();
    return SectionPixels(section, std::move(copy));
}

}  // namespace glint
