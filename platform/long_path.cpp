#include "platform/long_path.h"

#include <algorithm>

namespace glint {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool StartsWith(std::wstring_view text, std::wstring_view start) {
    return text.substr(0, start.size()) == start;
}

}  // namespace

std::wstring LongPathOf(std::wstring_view directory, std::wstring_view name) {
    if (name.empty() || name == L"." || name == L".." ||
        std::any_of(name.begin(), name.end(),
                    [](wchar_t c) { return IsSeparator(c) || c == L':'; })) {
        return {};
    }
    std::wstring path;
    if (StartsWith(directory, L"\\\\?\\")) {
        path = directory;  // already in the long form
    } else {
        std::wstring plain(directory);
        std::replace(plain.begin(), plain.end(), L'/', L'\\');
        if (StartsWith(plain, L"\\\\.\\")) return {};  // a device namespace, not a folder
        if (StartsWith(plain, L"\\\\")) {
            if (plain.size() < 3) return {};
            path = L"\\\\?\\UNC\\" + plain.substr(2);  // \\server\share\...
        } else if (plain.size() >= 3 && plain[1] == L':' && plain[2] == L'\\') {
            path = L"\\\\?\\" + plain;
        } else {
            return {};  // relative: not what the system gives
        }
    }
    if (!IsSeparator(path.back())) path += L'\\';
    path += name;
    return path;
}

std::wstring NtPathOf(std::wstring_view fullPath) {
    std::wstring path(fullPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (StartsWith(path, L"\\\\?\\")) {
        path.erase(0, 4);
        if (StartsWith(path, L"UNC\\")) return L"\\??\\" + path;
    } else if (StartsWith(path, L"\\\\.\\")) {
        return {};
    } else if (StartsWith(path, L"\\\\")) {
        if (path.size() < 3 || path[2] == L'\\') return {};
        return L"\\??\\UNC\\" + path.substr(2);
    }
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return {};
    const wchar_t letter = path[0];
    if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z'))) return {};
    return L"\\??\\" + path;
}

}  // namespace glint
