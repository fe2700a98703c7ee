// Pictures decoded at test time by Pillow, the Python imaging library the
// build uses for the backdrop's expected pixels: a decoder that shares
// nothing with the program or the system's codecs. scripts/e2e runs
// tests/e2e/decode_picture.py beside the test program, watching a folder
// (GLINT_PILLOW_DIR) for the files to decode; the test program hands a file
// over there and reads the pixels back.
#pragma once

#include <optional>
#include <string>

#include "glint_process.h"

namespace e2e {

// Whether Pillow can be had here; when not, `why` says why.
bool PillowAvailable(std::string& why);

// The picture in the file as Pillow sees it, 0x00RRGGBB; nothing, with
// `problem` saying why, when Pillow could not decode it or did not answer.
std::optional<Pixels> DecodeWithPillow(const std::wstring& path, std::string& problem);

}  // namespace e2e
