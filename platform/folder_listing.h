// The names of one folder's ordinary files that match a few patterns, read
// and sorted on a thread of its own, so that a folder of a hundred thousand
// files never holds up the window that lists them. The window asks for the
// names when it likes (FileListBox does, from a timer) and takes them in
// the order a person reads them.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace glint {

class FolderListing {
public:
    // Starts reading `folder` (a full path) for the files the patterns
    // find; a file is listed once, by the first pattern it matches. Without
    // a thread to be had, it reads here and now.
    FolderListing(std::wstring folder, std::vector<std::wstring> patterns);
    // Stops the reading, as Abandon does.
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Whether names are ready to take: read, sorted and not yet all taken.
    bool Ready();
    // The next `most` names in order, once they are ready; none before.
    std::vector<std::wstring> Take(std::size_t most);
    // Every name is taken (a folder that cannot be read gives none).
    bool Done() const { return done_; }
    // How many names the folder gave, once they are ready.
    std::size_t Total() const { return total_; }
    // Tells the reading to stop and lets it end on its own: nothing waits
    // for it, and what it read is dropped with it.
    void Abandon();

private:
    struct Shared;
    static DWORD WINAPI Run(void* parameter);
    void HandOver(std::vector<std::wstring> names);
    std::shared_ptr<Shared> shared_;
    unique_handle thread_;
    std::vector<std::wstring> names_;  // the sorted names, once handed over
    std::size_t taken_ = 0;
    std::size_t total_ = 0;
    bool handedOver_ = false;
    bool done_ = false;
};

// The ordinary files of `folder` (a full path) that the patterns find, each
// once, by the first pattern it matches, in reading order; fewer if `stop`
// turns true meanwhile.
std::vector<std::wstring> ListFolderFiles(const std::wstring& folder,
                                          const std::vector<std::wstring>& patterns,
                                          const std::atomic<bool>& stop);

}  // namespace glint
