// The system's own PNG encoder (the Windows Imaging Component, which Wine
// implements too), which writes a capture's pixels exactly as png_pixels
// prepares them; the program reads PNG files with its own decoder
// (png_decoder). May run on any thread; joins COM for the time it runs.
// Win32: the one part of the format's home that needs the system.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/byte_source.h"
#include "png/png_format.h"
#include "png/png_pixels.h"

namespace glint {

struct PngEncoding {
    std::vector<std::uint8_t> bytes;  // the whole file; empty on failure
    HRESULT error = S_OK;             // why there are none
};

// The pixels as a PNG file: 24-bit colour, or an 8-bit palette picture,
// losslessly. The file the codec makes is checked with ReadPngLayout, at
// the picture's own size, before it is handed back.
PngEncoding EncodePng(const PngPixels& pixels);

}  // namespace glint
