// Writing a file so that a reader sees either the old file or the complete
// new one, never a part.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "platform/handles.h"

namespace glint {

struct NewFile {
    unique_hfile file;   // open for writing; null on failure
    std::wstring path;   // the name it was created under
    unsigned long error = 0;
};

// Creates a file that did not exist before, open for writing, under the first
// of `attempts` names `nameFor(0)`, `nameFor(1)`, ... that no file has: an
// existing file is never opened, so never overwritten. A name taken costs one
// attempt; any other failure ends the search with its system error code
// (ERROR_FILE_EXISTS when every name was taken).
NewFile CreateNewFile(std::uint32_t attempts, const std::function<std::wstring(std::uint32_t)>& nameFor,
                      unsigned long share, unsigned long attributes);

// Writes `parts`, one after the other, to a temporary file in the same
// directory as `path`, flushes it to disk and renames it over `path`. On
// failure nothing is left behind and an older file at `path` is untouched.
// Returns the system error code, 0 on success.
unsigned long WriteFileAtomically(const std::wstring& path,
                                  std::initializer_list<std::span<const std::uint8_t>> parts);

}  // namespace glint
