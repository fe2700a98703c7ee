// Registering a window class, once per process and name.
#pragma once

#include <windows.h>

namespace glint {

struct WindowClassLook {
    UINT style = 0;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;  // null: the arrow
    HBRUSH background = nullptr;
};

// Registers the class `name` with `proc`, unless this module has it already.
// Returns false with the last error set when it could not be registered.
inline bool RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc,
                                const WindowClassLook& look = {}) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(instance, name, &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = look.style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = look.icon;
    wc.hIconSm = look.smallIcon;
    wc.hCursor = look.cursor ? look.cursor : ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = look.background;
    wc.lpszClassName = name;
    return ::RegisterClassExW(&wc) != 0;
}

// For the small programs of one window beside the program (benchmark floors,
// test stand-ins): the window procedure's default, where the window's end ends
// the program, and the message loop that runs until then.
inline LRESULT OneWindowDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

inline int RunMessageLoop() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace glint
