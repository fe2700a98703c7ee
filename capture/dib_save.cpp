#include "capture/dib_save.h"

#include <cstdint>
#include <vector>

#include "capture/bmp_file.h"
#include "platform/file_io.h"
#include "platform/handles.h"

namespace glint {

namespace {

struct DibHeader {
    BITMAPINFOHEADER header;
    // Room for three masks or a 256-entry colour table after the header.
    RGBQUAD colours[256];
};

}  // namespace

unsigned long SaveBitmapAsBmp(HBITMAP bitmap, const std::wstring& path) {
    BITMAP info{};
    if (!bitmap || ::GetObjectW(bitmap, sizeof info, &info) != sizeof info) {
        return ERROR_INVALID_HANDLE;
    }
    window_dc screen(nullptr);
    if (!screen) return ERROR_DC_NOT_FOUND;

    DibHeader dib{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    // A zero bit count asks GetDIBits to describe the bitmap's own format.
    if (!::GetDIBits(screen.get(), bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&dib),
                     DIB_RGB_COLORS)) {
        return ERROR_INVALID_DATA;
    }
    // The first query leaves the colour masks (or the colour table) empty;
    // asking again with the format now filled in returns them.
    if (!::GetDIBits(screen.get(), bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&dib),
                     DIB_RGB_COLORS)) {
        return ERROR_INVALID_DATA;
    }
    const int height = info.bmHeight;
    const int width = info.bmWidth;
    const WORD bits = dib.header.biBitCount;
    dib.header.biHeight = height;  // bottom-up, the usual row order of a .bmp
    dib.header.biSizeImage = 0;
    if (bits == 24 || bits <= 8) dib.header.biCompression = BI_RGB;

    const std::size_t stride = DibStride(width, bits);
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height));
    const int rows = ::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                 reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS);
    if (rows != height) return ERROR_INVALID_DATA;

    DibDescription description;
    description.width = width;
    description.height = height;
    description.bitsPerPixel = bits;
    description.compression = dib.header.biCompression;
    if (dib.header.biCompression == BI_BITFIELDS) {
        const auto* masks = reinterpret_cast<const DWORD*>(dib.colours);
        description.masks = {masks[0], masks[1], masks[2]};
    } else if (bits <= 8) {
        const std::size_t entries =
            dib.header.biClrUsed ? dib.header.biClrUsed : (std::size_t{1} << bits);
        for (std::size_t i = 0; i < entries && i < 256; ++i) {
            const RGBQUAD& c = dib.colours[i];
            description.colourTable.push_back((std::uint32_t{c.rgbRed} << 16) |
                                              (std::uint32_t{c.rgbGreen} << 8) | c.rgbBlue);
        }
    }
    const std::vector<std::uint8_t> file = EncodeBmpFile(description, pixels);
    if (file.empty()) return ERROR_INVALID_DATA;
    return WriteFileAtomically(path, file);
}

}  // namespace glint
