// Sees a file that a program deletes at the last moment it still exists.
//
// A program's short-lived file (written, used and deleted within one command)
// cannot be read reliably from outside by looking for it: by the time a reader
// opens it, it may be gone. This watch stops the program at the entry of the
// system's DeleteFileW (a BreakpointWatch), so the file is still on disk while
// the watch reads it. Then the program carries on as before.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "breakpoint_watch.h"

namespace e2e {

class DeleteFileWatch {
public:
    struct Deletion {
        std::wstring path;
        // What the file held as it was about to be deleted; nothing when it
        // could not be read (no such file, say).
        std::optional<std::vector<std::uint8_t>> bytes;
    };

    // Attaches to the process and waits until the breakpoint is in place.
    explicit DeleteFileWatch(DWORD processId);
    DeleteFileWatch(const DeleteFileWatch&) = delete;
    DeleteFileWatch& operator=(const DeleteFileWatch&) = delete;

    // Whether the breakpoint is in place; when not, `problem` says why.
    bool Watching() const { return log_.watch().Watching() && log_.watch().Armed(0); }
    std::string problem() const { return log_.watch().problem(); }

    // Every DeleteFileW call the process has made so far, in order.
    std::vector<Deletion> Deletions() const { return log_.Calls(); }

private:
    CallLog<Deletion> log_;
};

}  // namespace e2e
