// Sees a file that a program deletes at the last moment it still exists.
//
// A program's short-lived file (written, used and deleted within one command)
// cannot be read reliably from outside by looking for it: by the time a reader
// opens it, it may be gone. This watch attaches to the program as a debugger
// and sets a breakpoint at the entry of the system's DeleteFileW, so the
// program stops there, with the file still on disk, while the watch reads the
// file. Then the program carries on as before. The program itself is not
// changed in any way.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    // Takes the breakpoint out and detaches; the process runs on.
    ~DeleteFileWatch();
    DeleteFileWatch(const DeleteFileWatch&) = delete;
    DeleteFileWatch& operator=(const DeleteFileWatch&) = delete;

    // Whether the breakpoint is in place; when not, `problem` says why.
    bool Watching() const;
    std::string problem() const;

    // Every DeleteFileW call the process has made so far, in order.
    std::vector<Deletion> Deletions() const;

private:
    void Run(DWORD processId);
    bool Arm(bool armed);
    void OnBreakpoint(DWORD threadId);
    void OnSingleStep(DWORD threadId);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    HANDLE ready_ = nullptr;

    // Used by the watch's own thread only.
    HANDLE process_ = nullptr;
    std::uintptr_t target_ = 0;
    std::uint8_t original_ = 0;
    // Threads stepping over the breakpoint's instruction, after which it is
    // set again.
    std::vector<DWORD> stepping_;

    mutable std::mutex mutex_;
    bool watching_ = false;
    std::string problem_;
    std::vector<Deletion> deletions_;
};

}  // namespace e2e
