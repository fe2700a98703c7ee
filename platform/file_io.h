// Writing a file so that a reader sees either the old file or the complete
// new one, never a part.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace glint {

// Writes `parts`, one after the other, to a temporary file in the same
// directory as `path`, flushes it to disk and renames it over `path`. On
// failure nothing is left behind and an older file at `path` is untouched.
// Returns the system error code, 0 on success.
unsigned long WriteFileAtomically(const std::wstring& path,
                                  std::initializer_list<std::span<const std::uint8_t>> parts);

}  // namespace glint
