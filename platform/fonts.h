// Fonts named by face, size in points and weight, made at the display's DPI.
#pragma once

#include <windows.h>

#include "platform/design.h"
#include "platform/handles.h"

namespace glint {

// The face asked for at its size. Where that face is not installed, the
// system's substitute is made no wider than MS Sans Serif at the same size,
// the font every window of the program was designed for, so the designed
// texts still fit their boxes.
unique_hfont CreateDesignFont(const FontStyle& style, int dpi);

}  // namespace glint
