// The program's name: the title of its About and Help windows and of its
// message boxes, and the name its settings are kept under. Portable: no
// Win32 here.
#pragma once

#include <string_view>

namespace glint {

inline constexpr std::wstring_view kApplicationTitle = L"The Bramblegate Screenshot Utility";

}  // namespace glint
