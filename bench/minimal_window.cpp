// The references for the start-up benchmark: the least a Win32 program does to
// put a window with a menu on the screen and paint it once. Built twice: bare
// (minimal_window.exe), and with the program's own manifest and one text box
// (text_box_window.exe, GLINT_FLOOR_TEXT_BOX), the fair floor: the manifest's
// common controls 6 load with the first text box and stay, as in the program.
#include <windows.h>

#include "platform/window_class.h"

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(hwnd, &paint);
            ::FillRect(dc, &paint.rcPaint, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
            ::EndPaint(hwnd, &paint);
            return 0;
        }
        default:
            return glint::OneWindowDefault(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    static constexpr wchar_t kClass[] = L"MinimalWindow";
    glint::RegisterWindowClass(instance, kClass, Proc);
    HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_STRING, 1, L"&View");
#ifdef GLINT_FLOOR_TEXT_BOX
    const wchar_t* caption = L"Text Box Window";
#else
    const wchar_t* caption = L"Minimal Window";
#endif
    HWND hwnd = ::CreateWindowExW(0, kClass, caption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0,
                                  440, 256, 100, nullptr, bar, instance, nullptr);
#ifdef GLINT_FLOOR_TEXT_BOX
    ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"ZenthaPix", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                      148, 28, 97, 19, hwnd, nullptr, instance, nullptr);
#endif
    ::ShowWindow(hwnd, show);
    ::UpdateWindow(hwnd);
    return glint::RunMessageLoop();
}
