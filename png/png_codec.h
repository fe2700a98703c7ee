// The system's own PNG codec (the Windows Imaging Component, which Wine
// implements too): the program carries no PNG library. Writing takes the
// pixels png_pixels prepares; reading takes only a file png_format has
// checked, and hands the codec nothing but the parts that check names.
// Either may run on any thread; each joins COM for the time it runs.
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

// Takes the decoded rows, top row first, each `width` pixels of 0xAARRGGBB;
// returns false to stop.
using PngRowReceiver = std::function<bool(std::int32_t y, const std::uint32_t* row)>;

struct PngDecoding {
    PngProblem problem = PngProblem::None;
    HRESULT error = S_OK;  // the codec's, when it failed
};

// Decodes the picture of `file`, which ReadPngLayout described as `layout`,
// a band of rows at a time. BadCompressedData when the codec refuses the
// image data (the structure has been checked, so that is where the fault
// is), with the codec's error: E_OUTOFMEMORY there means there was not
// memory for the picture rather than a damaged file. NoDecoder when the
// system has no PNG decoder; Stopped soon after `stop` becomes true or the
// receiver returns false.
PngDecoding DecodePng(ByteSource& file, const PngLayout& layout, const PngRowReceiver& receive,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace glint
