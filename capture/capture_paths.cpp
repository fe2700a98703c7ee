/*
 * Wraps the system calls that resolve, compare and probe paths.
 */
#include "capture/capture_paths.h"

#include <windows.h>

#include <vector>

#include "capture/capture_naming.h"

namespace glint {

std::wstring FullPath(const std::wstring& path, unsigned long& error) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                                buffer.data(), nullptr);
        if (length == 0) {
            error = ::GetLastError();
            return {};
        }
        if (length < buffer.size()) {
            std::wstring full(buffer.data(), length);
            // FolderOf returns a root unchanged, which stops the trimming: "D:\Shots\" becomes
            // "D:\Shots", but "D:\" stays.
            while (full.size() > 1 && (full.back() == L'\\' || full.back() == L'/') &&
                   FolderOf(full) != full) {
                full.pop_back();
            }
            return full;
        }
        // When the buffer is too small, the call returns the size it needs. The loop asks again
        // rather than assuming the second call fits, since the current folder can change in
        // between.
        buffer.resize(length + 1);
    }
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// False also when the attributes cannot be read, so a missing path and an unreadable one look
// alike.
bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace glint
