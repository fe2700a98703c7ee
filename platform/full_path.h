// A folder's full path, as the system resolves a relative one.
#pragma once

#include <string>

namespace glint {

// The full path of `path`, resolved against the current folder (or the
// current folder of its drive, for "D:" or "D:Shots"), without a trailing
// separator unless it is a root ("C:\"); empty with `error` set when the
// system cannot make one. The folder need not exist.
std::wstring FullPathOf(const std::wstring& path, unsigned long& error);

}  // namespace glint
