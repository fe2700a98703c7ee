// The floor for the capture benchmark: a window with one button whose click
// does only what a capture must do, with no checks and no naming: minimise,
// let messages run once, grab the screen rectangle, hand it to the clipboard,
// read it back, write it with GetDIBits and one write to a temporary file,
// flush it to disk and rename it over the name, as the program saves, restore.
// Command 2 does the same with the program's wait for the windows underneath
// to repaint, and appends the wait's milliseconds to waits.txt.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capture/capture_area.h"
#include "capture/repaint_wait.h"
#include "platform/window_class.h"

namespace {

constexpr int kWidth = glint::kCaptureWidth;
constexpr int kHeight = glint::kCaptureHeight;
constexpr RECT kArea{glint::kTopLeftArea.left, glint::kTopLeftArea.top, glint::kTopLeftArea.right,
                     glint::kTopLeftArea.bottom};

int gCount = 0;

void Capture(HWND hwnd, bool wait) {
    glint::UncoveredArea uncovered(hwnd, kArea);
    ::ShowWindow(hwnd, SW_MINIMIZE);
    if (wait) uncovered.AskUnderneath();
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    if (wait) {
        const glint::RepaintWaitResult waited = uncovered.WaitForRepaint(glint::kRepaintWaitBoundMs);
        if (FILE* log = std::fopen("waits.txt", "a")) {
            std::fprintf(log, "%.3f %d\n", waited.milliseconds, waited.boundReached ? 1 : 0);
            std::fclose(log);
        }
    }

    HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HDC memory = ::CreateCompatibleDC(display);
    HBITMAP bitmap = ::CreateCompatibleBitmap(display, kWidth, kHeight);
    ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, kWidth, kHeight, display, kArea.left, kArea.top, SRCCOPY);
    ::OpenClipboard(hwnd);
    ::EmptyClipboard();
    ::SetClipboardData(CF_BITMAP, bitmap);
    ::CloseClipboard();
    ::DeleteDC(memory);

    ::OpenClipboard(hwnd);
    auto* back = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = kWidth;
    info.header.biHeight = kHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    const DWORD imageSize = kWidth * kHeight * 4;
    std::vector<BYTE> file(14 + 40 + imageSize);
    ::GetDIBits(display, back, 0, kHeight, file.data() + 54, reinterpret_cast<BITMAPINFO*>(&info),
                DIB_RGB_COLORS);
    ::CloseClipboard();
    ::DeleteDC(display);

    BITMAPFILEHEADER header{};
    header.bfType = 0x4d42;
    header.bfSize = static_cast<DWORD>(file.size());
    header.bfOffBits = 54;
    memcpy(file.data(), &header, 14);
    memcpy(file.data() + 14, &info.header, 40);
    const std::wstring name = L"floor" + std::to_wstring(gCount++) + L".bmp";
    const std::wstring temporary = name + L".tmp";
    HANDLE out =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    ::FlushFileBuffers(out);
    ::CloseHandle(out);
    ::MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    ::ShowWindow(hwnd, SW_RESTORE);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == 1 || LOWORD(wParam) == 2) Capture(hwnd, LOWORD(wParam) == 2);
            return 0;
        default:
            return glint::OneWindowDefault(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    static constexpr wchar_t kClass[] = L"CaptureFloor";
    glint::WindowClassLook look;
    look.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    glint::RegisterWindowClass(instance, kClass, Proc, look);
    HWND hwnd = ::CreateWindowExW(0, kClass, L"Capture Floor",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 452, 256, 100,
                                  nullptr, nullptr, instance, nullptr);
    ::CreateWindowExW(0, L"BUTTON", L"Capture", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 61,
                      45, hwnd, reinterpret_cast<HMENU>(1), instance, nullptr);
    ::ShowWindow(hwnd, show);
    return glint::RunMessageLoop();
}
