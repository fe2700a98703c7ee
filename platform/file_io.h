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
    unique_hfile file;  // open for writing; null on failure
    std::wstring path;  // the name it was created under
    unsigned long error = 0;
};

// Creates a file that did not exist before, open for writing (and, when
// `deletable`, for renaming and deleting through its handle), under the first
// of `attempts` names `nameFor(0)`, `nameFor(1)`, ... that no file has: an
// existing file is never opened, so never overwritten. A name taken costs one
// attempt; any other failure ends the search with its system error code
// (ERROR_FILE_EXISTS when every name was taken).
NewFile CreateNewFile(std::uint32_t attempts,
                      const std::function<std::wstring(std::uint32_t)>& nameFor,
                      unsigned long share, unsigned long attributes, bool deletable = false);

// A complete file, flushed to disk under a temporary name, that takes its
// final name in one step that never replaces a file: a reader sees either no
// file of that name or the whole new one. From its making until it has its
// name the file is held open, shared with no one, and everything done to it
// goes through that handle, never through a name: no other program can open,
// change, replace or delete it in between, and the file named is the one
// written. The temporary file is deleted when the object goes without having
// been named.
class PendingFile {
public:
    // A new, empty temporary file in `directory` (empty for the current
    // one; otherwise ending in a separator), open for Write. error() tells
    // whether it could be made.
    explicit PendingFile(const std::wstring& directory);
    // An empty one that failed with `error` before anything was written.
    explicit PendingFile(unsigned long error) : error_(error) {}
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // Writes `parts`, one after the other, and flushes them to disk; once
    // only, on a file made empty and open. The file stays open for TakeName.
    void Write(std::initializer_list<std::span<const std::uint8_t>> parts);

    // Whether it is made, empty and open, and has not failed.
    bool ReadyToWrite() const { return !error_ && file_ && !written_; }
    // The system error code of making or writing it, 0 when it is complete
    // on disk (or, before Write, made).
    unsigned long error() const { return error_; }

    // Renames it to `path` unless a file or folder of that name exists
    // (whatever its case, and also when another program holds it open). 0
    // when it has the name now, and is closed at once so that other programs
    // can open it; ERROR_ALREADY_EXISTS when the name is taken, another
    // system error code when the rename failed otherwise. Until it has a
    // name it stays open, for another try.
    unsigned long TakeName(const std::wstring& path);

private:
    unique_hfile file_;  // open from its making until it has its name
    bool written_ = false;
    unsigned long error_ = 0;
};

}  // namespace glint
