// Fonts named by face, size in points and weight, made at the display's DPI.
#pragma once

#include <windows.h>

#include "platform/handles.h"

namespace glint {

struct FontSpec {
    const wchar_t* face = L"MS Sans Serif";
    double points = 8.25;
    bool bold = false;
};

inline constexpr FontSpec kDefaultFont{};

unique_hfont CreateFontFromSpec(const FontSpec& spec, int dpi);

}  // namespace glint
