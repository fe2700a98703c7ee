#include "platform/folder_listing.h"

#include <algorithm>
#include <utility>

#include "platform/file_pattern.h"
#include "platform/long_path.h"
#include "platform/natural_order.h"
#include "platform/srw_guard.h"

namespace glint {

namespace {

// Adds the ordinary files `patterns[which]` finds that no earlier pattern
// matches.
void CollectMatches(const std::wstring& folder, const std::vector<std::wstring>& patterns,
                    std::size_t which, std::vector<std::wstring>& names,
                    const std::atomic<bool>& stop) {
    // In the long form, as the files are opened: the folder may be deeper
    // than MAX_PATH allows, or end in a name such as "con".
    const std::wstring search = LongPathOf(folder, patterns[which]);
    if (search.empty()) return;
    WIN32_FIND_DATAW found{};
    // Names only, fetched many at a time: the short names and the larger
    // buffer are what make a folder of a hundred thousand files quick.
    const unique_hfind listing(::FindFirstFileExW(search.c_str(), FindExInfoBasic, &found,
                                                  FindExSearchNameMatch, nullptr,
                                                  FIND_FIRST_EX_LARGE_FETCH));
    if (!listing) return;
    constexpr DWORD kNotListed =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if (stop.load(std::memory_order_relaxed)) return;
        if (found.dwFileAttributes & kNotListed) continue;
        if (!MatchesFilePattern(found.cFileName, patterns[which])) continue;
        bool listed = false;
        for (std::size_t earlier = 0; earlier < which && !listed; ++earlier) {
            listed = MatchesFilePattern(found.cFileName, patterns[earlier]);
        }
        if (listed) continue;
        names.emplace_back(found.cFileName);
    } while (::FindNextFileW(listing.get(), &found));
}

}  // namespace

std::vector<std::wstring> ListFolderFiles(const std::wstring& folder,
                                          const std::vector<std::wstring>& patterns,
                                          const std::atomic<bool>& stop) {
    std::vector<std::wstring> names;
    if (folder.empty()) return names;
    for (std::size_t which = 0; which < patterns.size(); ++which) {
        CollectMatches(folder, patterns, which, names, stop);
    }
    if (!stop.load()) SortNaturally(names);
    return names;
}

struct FolderListing::Shared {
    std::wstring folder;
    std::vector<std::wstring> patterns;
    std::atomic<bool> stop{false};
    mutable SRWLOCK lock = SRWLOCK_INIT;
    bool ready = false;
    std::vector<std::wstring> names;  // the result, until the window takes it
};

FolderListing::FolderListing(std::wstring folder, std::vector<std::wstring> patterns)
    : shared_(std::make_shared<Shared>()) {
    shared_->folder = std::move(folder);
    shared_->patterns = std::move(patterns);
    // The thread holds the shared state too, so it may outlive this object.
    auto* held = new std::shared_ptr<Shared>(shared_);
    thread_.reset(::CreateThread(nullptr, 0, Run, held, 0, nullptr));
    if (!thread_) {
        delete held;
        try {
            names_ = ListFolderFiles(shared_->folder, shared_->patterns, shared_->stop);
        } catch (...) {
            names_.clear();  // out of memory for the names: the list stays empty
        }
        HandOver(std::move(names_));
    }
}

FolderListing::~FolderListing() { Abandon(); }

DWORD WINAPI FolderListing::Run(void* parameter) {
    auto* held = static_cast<std::shared_ptr<Shared>*>(parameter);
    const std::shared_ptr<Shared> shared = std::move(*held);
    delete held;
    std::vector<std::wstring> names;
    try {
        names = ListFolderFiles(shared->folder, shared->patterns, shared->stop);
    } catch (...) {
        // Nothing may leave the thread; a listing without memory is empty.
        names.clear();
    }
    SrwGuard locked(shared->lock);
    shared->names = std::move(names);
    shared->ready = true;
    return 0;
}

void FolderListing::HandOver(std::vector<std::wstring> names) {
    names_ = std::move(names);
    total_ = names_.size();
    handedOver_ = true;
    done_ = names_.empty();
}

bool FolderListing::Ready() {
    if (!handedOver_) {
        SrwGuard locked(shared_->lock);
        if (!shared_->ready) return false;
        HandOver(std::move(shared_->names));
    }
    return !done_;
}

std::vector<std::wstring> FolderListing::Take(std::size_t most) {
    if (!Ready()) return {};
    const std::size_t count = std::min(most, names_.size() - taken_);
    std::vector<std::wstring> batch;
    batch.reserve(count);
    for (std::size_t i = 0; i < count; ++i) batch.push_back(std::move(names_[taken_ + i]));
    taken_ += count;
    if (taken_ == names_.size()) {
        names_.clear();
        names_.shrink_to_fit();
        taken_ = 0;
        done_ = true;
    }
    return batch;
}

void FolderListing::Abandon() {
    shared_->stop.store(true);
    // The thread ends on its own, within a name or the sort it is in.
    thread_.reset();
}

}  // namespace glint
