// What the benchmark drivers share: timing, medians and finding a program's
// window by its caption.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The middle value; 0 for none.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct WindowSearch {
    DWORD pid;
    const wchar_t* caption;
    HWND found;
};

inline BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    wchar_t text[128] = {};
    ::GetWindowTextW(hwnd, text, 128);
    if (owner != search->pid || !::IsWindowVisible(hwnd) || std::wcscmp(text, search->caption) != 0) {
        return TRUE;
    }
    search->found = hwnd;
    return FALSE;
}

// A visible top-level window of process `pid` with exactly this caption, or null.
inline HWND FindTopWindow(DWORD pid, const wchar_t* caption) {
    WindowSearch search{pid, caption, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace bench
