// Saving a device-dependent bitmap as a .bmp file at its own pixel depth.
#pragma once

#include <windows.h>

#include <string>

namespace glint {

// Reads the bitmap's pixels in its own format (with its colour masks or colour
// table) and writes them, unchanged, as a standard .bmp file, replacing the
// file atomically. Returns the system error code, 0 on success.
unsigned long SaveBitmapAsBmp(HBITMAP bitmap, const std::wstring& path);

}  // namespace glint
