#include "platform/file_io.h"

#include <windows.h>

#include <algorithm>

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

unsigned long ReadFileBytes(const std::wstring& path, std::size_t maxBytes,
                            std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return ::GetLastError();
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return ::GetLastError();
    const auto wanted = static_cast<std::size_t>(
        std::min<unsigned long long>(static_cast<unsigned long long>(size.QuadPart), maxBytes));
    bytes.resize(wanted);
    std::size_t done = 0;
    // The file may shrink while it is read: what arrives is what there is.
    while (done < wanted) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wanted - done, 0x1000000));
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr)) {
            const unsigned long error = ::GetLastError();
            bytes.clear();
            return error;
        }
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return ERROR_SUCCESS;
}

}  // namespace glint
