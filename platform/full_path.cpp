#include "platform/full_path.h"

#include <windows.h>

#include <vector>

namespace glint {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\" or "C:\": a separator that is the root itself, which stays.
bool IsRoot(const std::wstring& path) {
    return path.size() == 1 || (path.size() == 3 && path[1] == L':');
}

}  // namespace

std::wstring FullPathOf(const std::wstring& path, unsigned long& error) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                                buffer.data(), nullptr);
        if (length == 0) {
            error = ::GetLastError();
            if (error == ERROR_SUCCESS) error = ERROR_INVALID_NAME;
            return {};
        }
        if (length < buffer.size()) {
            std::wstring full(buffer.data(), length);
            while (!full.empty() && IsSeparator(full.back()) && !IsRoot(full)) full.pop_back();
            return full;
        }
        buffer.resize(length + 1);
    }
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace glint
