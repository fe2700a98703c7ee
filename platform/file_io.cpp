#include "platform/file_io.h"

#include <windows.h>


#include "platform/handles.h"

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

unsigned long WriteFileAtomically(const std::wstring& path,
                                  std::initializer_list<std::span<const std::uint8_t>> parts) {
    const std::wstring directory = DirectoryOf(path);
    std::wstring temporary;
    unique_hfile file;
    // A name no other writer uses; not .bmp, so no listing of captures shows it.
    for (unsigned attempt = 0; attempt < 100 && !file; ++attempt) {
        temporary = directory + L"~glint" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                    std::to_wstring(::GetTickCount64() + attempt) + L".tmp";
        file.reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && ::GetLastError() != ERROR_FILE_EXISTS) return ::GetLastError();
    }
    if (!file) return ERROR_FILE_EXISTS;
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
