// The one pixel format the program reads and writes pixels in directly:
// 32 bits a pixel (0x00RRGGBB), rows top-down.
#pragma once

#include <windows.h>

#include "platform/handles.h"

namespace glint {

inline BITMAPINFO TopDown32BitInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A DIB section in that format; `bits` points at its pixels, or is null when
// it could not be made.
inline unique_hbitmap CreateTopDown32BitDib(HDC dc, int width, int height, void*& bits) {
    const BITMAPINFO info = TopDown32BitInfo(width, height);
    bits = nullptr;
    unique_hbitmap section(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section) bits = nullptr;
    return section;
}

}  // namespace glint
