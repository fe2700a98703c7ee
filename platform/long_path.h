// The paths files are opened and named by, in the system's own forms.
// Portable: no Win32 here.
#pragma once

#include <string>
#include <string_view>

namespace glint {

// The file `name` (a bare name, as a directory listing gives it) in
// `directory` (a full path, as the system resolves a folder to one), in
// the long form with the \\?\ prefix: the system then takes every part as
// written, so that con.bmp, nul.bmp, aux.bmp, com1.bmp or lpt1.bmp is the
// file of that name and never a device, and a path past MAX_PATH opens too.
// Empty when the name is not a bare name (empty, ".", "..", or with a
// separator or a drive colon in it) or the directory is not a full path.
std::wstring LongPathOf(std::wstring_view directory, std::wstring_view name);

// A full path (as GetFullPathNameW gives it) as the system names it inside,
// for a call that takes such a name and resolves nothing: "\??\C:\Shots\x.bmp"
// of "C:\Shots\x.bmp", "\??\UNC\server\share\x.bmp" of
// "\\server\share\x.bmp", the same of their "\\?\" forms. Empty for anything
// else: a relative path, or a device ("\\.\COM1").
std::wstring NtPathOf(std::wstring_view fullPath);

}  // namespace glint
