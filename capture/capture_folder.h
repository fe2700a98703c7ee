// The folder a prefix's captures go to. Portable: no Win32 here.
#pragma once

#include <string>
#include <string_view>

namespace glint {

// The folder every capture named from `prefix` is saved in, as the prefix
// names it ("Shots\" of "Shots\Zen", "D:" of "D:Zen"), or "." for the
// current folder: counter and time-stamp names add no folder of their own.
// Relative, as the prefix is: the system resolves it against the current
// folder, as it resolves the names the captures are saved under.
std::wstring CapturesFolderOf(std::wstring_view prefix);

}  // namespace glint
