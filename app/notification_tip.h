// The tooltip of the program's icon in the notification area. Portable: no
// Win32 here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glint {

// The shell keeps 127 characters of an icon's tooltip.
inline constexpr std::size_t kMostTipCharacters = 127;

// The program's title, then the name of the last capture saved in this run
// (none yet: nothing), then, when a message is held back for the window, that
// one is waiting. Within kMostTipCharacters: a long name loses the start of
// its folders first ("...\Zen7.png"), the file's own name last.
std::wstring NotificationTipText(std::wstring_view title, std::wstring_view lastCapture,
                                 bool messageWaiting);

}  // namespace glint
