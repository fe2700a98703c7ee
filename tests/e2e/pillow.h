// Pictures decoded at test time by Pillow, the Python imaging library the
// build uses for the backdrop's expected pixels: a decoder that shares
// nothing with the program or the system's codecs. Under Wine the test
// program starts that Python (a Linux program, which Wine runs as it is) on
// tests/e2e/decode_picture.py and reads the pixels it writes.
#pragma once

#include <optional>
#include <string>

#include "glint_process.h"

namespace e2e {

// Whether Pillow can be had here; when not, `why` says why (no Python with
// Pillow at build time, or not under Wine).
bool PillowAvailable(std::string& why);

// The picture in the file as Pillow sees it, 0x00RRGGBB; nothing, with
// `problem` saying why, when Pillow could not decode it or did not answer.
std::optional<Pixels> DecodeWithPillow(const std::wstring& path, std::string& problem);

}  // namespace e2e
