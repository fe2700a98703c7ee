#include "capture/dib_save.h"

#include <cstdint>
#include <span>
#include <vector>

#include "bmp/bmp_writer.h"
#include "platform/file_io.h"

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

unsigned long SaveBitmapAsBmp(HBITMAP bitmap, const std::wstring& path) {
    DIBSECTION section{};
    if (!bitmap) return ERROR_INVALID_HANDLE;
    if (::GetObjectW(bitmap, sizeof section, &section) != sizeof section ||
        !section.dsBm.bmBits || section.dsBmih.biHeight <= 0) {
        // A device-dependent bitmap (or a top-down section): save a copy made
        // in its own format.
        const unique_hbitmap copy = CopyToDibSection(bitmap);
        return copy ? SaveBitmapAsBmp(copy.get(), path) : ERROR_INVALID_DATA;
    }

    DibDescription description;
    description.width = section.dsBmih.biWidth;
    description.height = section.dsBmih.biHeight;
    description.bitsPerPixel = section.dsBmih.biBitCount;
    description.compression = section.dsBmih.biCompression;
    if (description.compression == BI_BITFIELDS) {
        description.masks = {section.dsBitfields[0], section.dsBitfields[1],
                             section.dsBitfields[2]};
    } else if (description.bitsPerPixel <= 8) {
        unique_hdc memory(::CreateCompatibleDC(nullptr));
        if (!memory) return ERROR_INVALID_DATA;
        select_guard selected(memory.get(), bitmap);
        RGBQUAD colours[256];
        const UINT count = ::GetDIBColorTable(memory.get(), 0, 256, colours);
        for (UINT i = 0; i < count; ++i) description.colourTable.push_back(Rgb(colours[i]));
    }
    const std::vector<std::uint8_t> header = EncodeBmpHeader(description);
    if (header.empty()) return ERROR_INVALID_DATA;
    ::GdiFlush();  // drawing into the section may still be queued
    const std::size_t size = DibStride(description.width, description.bitsPerPixel) *
                             static_cast<std::size_t>(description.height);
    const std::span<const std::uint8_t> pixels(static_cast<const std::uint8_t*>(section.dsBm.bmBits),
                                               size);
    return WriteFileAtomically(path, {std::span<const std::uint8_t>(header), pixels});
}

}  // namespace glint
