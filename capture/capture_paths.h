// Paths as the capture command meets them: a capture's name made full, and
// the checks on what lies at a path.
#pragma once

#include <string>

namespace glint {

// The full path of `path` (resolved against the current folder, or the
// current folder of its drive), without a trailing separator unless it is a
// root; empty with `error` set when the system cannot make one.
std::wstring FullPath(const std::wstring& path, unsigned long& error);

// The same path, as the file system compares names: without case.
bool SamePath(const std::wstring& a, const std::wstring& b);

// A file, not a folder, is there.
bool IsFile(const std::wstring& path);

}  // namespace glint
