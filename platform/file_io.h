// Writing a file so that a reader sees either the old file or the complete
// new one, never a part.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace glint {

// Writes `parts`, one after the other, to a temporary file in the same
// directory as `path`, flushes it to disk and renames it over `path`. On
// failure nothing is left behind and an older file at `path` is untouched.
// Returns the system error code, 0 on success.
unsigned long WriteFileAtomically(const std::wstring& path,
                                  std::initializer_list<std::span<const std::uint8_t>> parts);

// Reads the file, or its first `maxBytes` when it is longer, into `bytes`,
// sharing it with every other reader and writer. Returns the system error
// code, 0 on success.
unsigned long ReadFileBytes(const std::wstring& path, std::size_t maxBytes,
                            std::vector<std::uint8_t>& bytes);

}  // namespace glint
