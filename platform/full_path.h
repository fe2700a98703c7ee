// Paths as the system resolves them: a full path made of a relative one,
// and what lies at a path.
#pragma once

#include <string>

namespace glint {

// The full path of `path`, resolved against the current folder (or the
// current folder of its drive, for "D:" or "D:Shots"), without a trailing
// separator unless it is a root ("C:\"); empty with `error` set when the
// system cannot make one. The folder need not exist.
std::wstring FullPathOf(const std::wstring& path, unsigned long& error);

// The same path, as the file system compares names: without case.
bool SamePath(const std::wstring& a, const std::wstring& b);

// A file, not a folder, is there.
bool IsFile(const std::wstring& path);

}  // namespace glint
