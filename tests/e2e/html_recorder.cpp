// Stands in for a web browser in the end-to-end tests. Registered as the
// program that opens .html files, it writes down how it was started, in a file
// of its own next to itself, and ends: no window, nothing on the network.
//
// The record (UTF-16) is the show command it was given (-1 for none), a line
// feed, then its parameters exactly as they follow its own name on the command
// line.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's name and the spaces that end it.
const wchar_t* Parameters(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

std::wstring OwnDirectory() {
    std::wstring path(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), 32768);
    path.resize(length);
    return path.substr(0, path.find_last_of(L'\\'));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    const std::wstring record = std::to_wstring(show) + L"\n" + Parameters(::GetCommandLineW());

    // Written under another name and renamed, so a reader never sees half.
    const std::wstring base = OwnDirectory() + L"\\run-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring partial = base + L".part";
    HANDLE file = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(file, record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)),
                    &written, nullptr);
    ::CloseHandle(file);
    if (!ok ||
        !::MoveFileExW(partial.c_str(), (base + L".txt").c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(partial.c_str());
        return 1;
    }
    return 0;
}
