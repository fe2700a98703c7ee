#include "platform/file_io.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/long_path.h"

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

NewFile CreateNewFile(std::uint32_t attempts,
                      const std::function<std::wstring(std::uint32_t)>& nameFor,
                      unsigned long share, unsigned long attributes, bool deletable) {
    const DWORD access = GENERIC_WRITE | (deletable ? DELETE : 0);
    NewFile created;
    created.error = ERROR_FILE_EXISTS;
    for (std::uint32_t attempt = 0; attempt < attempts; ++attempt) {
        created.path = nameFor(attempt);
        created.file.reset(::CreateFileW(created.path.c_str(), access, share, nullptr, CREATE_NEW,
                                         attributes, nullptr));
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
        0, FILE_ATTRIBUTE_NORMAL, true);
    error_ = created.error;
    if (error_) return;
    file_ = std::move(created.file);
}

void PendingFile::Write(std::initializer_list<std::span<const std::uint8_t>> parts) {
    if (!ReadyToWrite()) {
        if (!error_) error_ = ERROR_INVALID_HANDLE;
        return;
    }
    written_ = true;
    for (auto part = parts.begin(); part != parts.end() && !error_; ++part) {
        error_ = WriteAll(file_.get(), *part);
    }
    if (!error_ && !::FlushFileBuffers(file_.get())) error_ = ::GetLastError();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : file_(std::move(other.file_)),
      written_(std::exchange(other.written_, false)),
      error_(other.error_) {}

PendingFile::~PendingFile() {
    if (!file_) return;
    // Not named: deleted through its own handle as it closes. Its temporary
    // name is never used again, so a file someone else has put under that
    // name is not deleted.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition,
                                 sizeof disposition);
}

unsigned long PendingFile::TakeName(const std::wstring& path) {
    if (error_) return error_;
    if (!file_ || !written_) return ERROR_INVALID_HANDLE;  // not written yet
    // The full name as the system names it inside, relative names resolved
    // against the current folder (and a drive's own, for "D:Zen0.bmp").
    // MAX_PATH still bounds a name, as for every other call the program and
    // its user make on it.
    wchar_t full[MAX_PATH];
    const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0) return ::GetLastError();
    if (length >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    const std::wstring target = NtPathOf(std::wstring_view(full, length));
    if (target.empty()) return ERROR_INVALID_NAME;  // a device, not a file

    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<std::uint8_t> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes +
                                     sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // Not replacing: the rename itself refuses a name that exists, so
    // checking and taking the name are one step, and a file another program
    // saves meanwhile is never replaced.
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
    if (::SetFileInformationByHandle(file_.get(), FileRenameInfo, rename,
                                     static_cast<DWORD>(buffer.size()))) {
        file_.reset();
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
