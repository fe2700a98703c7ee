#include "platform/file_io.h"

#include <windows.h>

#include <utility>

namespace glint {

namespace {

unsigned long WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x4000000 ? 0x4000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return ::GetLastError();
        if (written == 0) return ERROR_DISK_FULL;
        bytes = bytes.subspan(written);
    }
    return ERROR_SUCCESS;
}

}  // namespace

NewFile CreateNewFile(std::uint32_t attempts, const std::function<std::wstring(std::uint32_t)>& nameFor,
                      unsigned long share, unsigned long attributes) {
    NewFile created;
    created.error = ERROR_FILE_EXISTS;
    for (std::uint32_t attempt = 0; attempt < attempts; ++attempt) {
        created.path = nameFor(attempt);
        created.file.reset(::CreateFileW(created.path.c_str(), GENERIC_WRITE, share, nullptr,
                                         CREATE_NEW, attributes, nullptr));
        if (created.file) {
            created.error = ERROR_SUCCESS;
            return created;
        }
        created.error = ::GetLastError();
        if (created.error != ERROR_FILE_EXISTS) break;
    }
    created.path.clear();
    return created;
}

PendingFile::PendingFile(const std::wstring& directory) {
    const ULONGLONG seed = ::GetTickCount64();
    // A name no other writer uses; not .bmp, so no listing of captures shows it.
    NewFile created = CreateNewFile(
        100,
        [&](std::uint32_t attempt) {
            return directory + L"~glint" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                   std::to_wstring(seed + attempt) + L".tmp";
        },
        0, FILE_ATTRIBUTE_NORMAL);
    error_ = created.error;
    if (error_) return;
    temporary_ = created.path;
    file_ = std::move(created.file);
}

void PendingFile::Write(std::initializer_list<std::span<const std::uint8_t>> parts) {
    if (!ReadyToWrite()) {
        if (!error_) error_ = ERROR_INVALID_HANDLE;
        return;
    }
    for (auto part = parts.begin(); part != parts.end() && !error_; ++part) {
        error_ = WriteAll(file_.get(), *part);
    }
    if (!error_ && !::FlushFileBuffers(file_.get())) error_ = ::GetLastError();
    file_.reset();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : temporary_(std::exchange(other.temporary_, std::wstring())),
      file_(std::move(other.file_)),
      error_(other.error_) {}

PendingFile::~PendingFile() {
    file_.reset();  // closed before it goes
    if (!temporary_.empty()) ::DeleteFileW(temporary_.c_str());
}

unsigned long PendingFile::TakeName(const std::wstring& path) {
    if (error_) return error_;
    if (temporary_.empty() || file_) return ERROR_INVALID_HANDLE;  // not written yet
    // Without MOVEFILE_REPLACE_EXISTING the rename itself refuses a name
    // that exists: checking and taking the name are one step, so a file
    // another program saves meanwhile is never replaced.
    if (::MoveFileExW(temporary_.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        temporary_.clear();
        return ERROR_SUCCESS;
    }
    const unsigned long error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return ERROR_ALREADY_EXISTS;
    // Some file systems say "access denied" for a name that is in use; a
    // name that is there counts as taken, whatever the reason given.
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return ERROR_ALREADY_EXISTS;
    return error;
}

}  // namespace glint
