// File-name patterns with * and ?, as a file list box filters by them.
// Portable: no Win32 here.
#pragma once

#include <string_view>

namespace glint {

// Whether the whole name matches: * stands for any run of characters, ? for
// one, and letters match in either case. Windows' own search also matches a
// pattern against the short 8.3 form of a name ("*.bmp" finds "shot.bmpx"
// through "SHOT~1.BMP"); the list checks the real name with this.
bool MatchesFilePattern(std::wstring_view name, std::wstring_view pattern);

}  // namespace glint
