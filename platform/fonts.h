// Fonts named by face, size in points and weight, made at the display's DPI.
#pragma once

#include <windows.h>

#include "platform/design.h"
#include "platform/handles.h"

namespace glint {

unique_hfont CreateFontFromSpec(const FontSpec& spec, int dpi);

}  // namespace glint
