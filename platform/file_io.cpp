#include "platform/file_io.h"

#include <windows.h>



namespace glint {

namespace {

std::wstring DirectoryOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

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

unsigned long WriteFileAtomically(const std::wstring& path,
                                  std::initializer_list<std::span<const std::uint8_t>> parts) {
    const std::wstring directory = DirectoryOf(path);
    const ULONGLONG seed = ::GetTickCount64();
    // A name no other writer uses; not .bmp, so no listing of captures shows it.
    NewFile created = CreateNewFile(
        100,
        [&](std::uint32_t attempt) {
            return directory + L"~glint" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                   std::to_wstring(seed + attempt) + L".tmp";
        },
        0, FILE_ATTRIBUTE_NORMAL);
    if (created.error) return created.error;
    const std::wstring& temporary = created.path;
    unique_hfile& file = created.file;
    unsigned long error = ERROR_SUCCESS;
    for (auto part = parts.begin(); part != parts.end() && !error; ++part) {
        error = WriteAll(file.get(), *part);
    }
    if (!error && !::FlushFileBuffers(file.get())) error = ::GetLastError();
    file.reset();
    if (!error && !::MoveFileExW(temporary.c_str(), path.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
    }
    if (error) ::DeleteFileW(temporary.c_str());
    return error;
}

}  // namespace glint
