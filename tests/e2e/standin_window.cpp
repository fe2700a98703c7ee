// Another program for the end-to-end tests: a plain window, not topmost, that
// paints the test pattern over a screen rectangle given on its command line
// ("left top width height", then "framed" for a window with a title bar and
// a sizing frame around that rectangle, its client area). It stands in for
// the game in front, or for any program whose window lies under the capture
// rectangle.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "glint_process.h"
#include "platform/dib32.h"
#include "platform/window_class.h"

namespace {

int gLeft = 0;
int gTop = 0;
int gWidth = 640;
int gHeight = 480;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            static const std::vector<std::uint32_t> pixels = [] {
                std::vector<std::uint32_t> p(static_cast<std::size_t>(gWidth) * gHeight);
                for (int y = 0; y < gHeight; ++y) {
                    for (int x = 0; x < gWidth; ++x) {
                        p[static_cast<std::size_t>(y) * gWidth + x] = e2e::PatternAt(gLeft + x, gTop + y);
                    }
                }
                return p;
            }();
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(hwnd, &paint);
            const BITMAPINFO info = glint::TopDown32BitInfo(gWidth, gHeight);
            ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(gWidth), static_cast<DWORD>(gHeight),
                                0, 0, 0, static_cast<UINT>(gHeight), pixels.data(), &info,
                                DIB_RGB_COLORS);
            ::EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_ACTIVATE:
            // Counted where another process can read it: a game that loses
            // the activation may pause or leave full screen.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const auto count = reinterpret_cast<INT_PTR>(::GetPropW(hwnd, L"Deactivations"));
                ::SetPropW(hwnd, L"Deactivations", reinterpret_cast<HANDLE>(count + 1));
            }
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            // Counted where another process can read it: a capture key the
            // system took as a hotkey never comes here as a key press.
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            const wchar_t* name = down ? e2e::kKeyDownsProperty : e2e::kKeyUpsProperty;
            const auto count = reinterpret_cast<INT_PTR>(::GetPropW(hwnd, name));
            ::SetPropW(hwnd, name, reinterpret_cast<HANDLE>(count + 1));
            if (down) {
                ::SetPropW(hwnd, e2e::kLastKeyDownProperty,
                           reinterpret_cast<HANDLE>(static_cast<INT_PTR>(wParam)));
            }
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_DESTROY:
            ::RemovePropW(hwnd, L"Deactivations");
            ::RemovePropW(hwnd, e2e::kKeyDownsProperty);
            ::RemovePropW(hwnd, e2e::kKeyUpsProperty);
            ::RemovePropW(hwnd, e2e::kLastKeyDownProperty);
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ::SetProcessDPIAware();
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    bool framed = false;
    if (argv && argc >= 5) {
        gLeft = _wtoi(argv[1]);
        gTop = _wtoi(argv[2]);
        gWidth = _wtoi(argv[3]);
        gHeight = _wtoi(argv[4]);
        framed = argc >= 6 && std::wcscmp(argv[5], L"framed") == 0;
    }
    if (argv) ::LocalFree(argv);
    static constexpr wchar_t kClass[] = L"GlintE2EStandIn";
    glint::RegisterWindowClass(instance, kClass, Proc);
    const DWORD style = framed ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    RECT outer{gLeft, gTop, gLeft + gWidth, gTop + gHeight};
    ::AdjustWindowRectEx(&outer, style, FALSE, 0);
    HWND hwnd = ::CreateWindowExW(0, kClass, L"Stand-in", style, outer.left, outer.top,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                  nullptr, instance, nullptr);
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    return glint::RunMessageLoop();
}
