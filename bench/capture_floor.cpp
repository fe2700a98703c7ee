// The floor for the capture benchmark: a window with the program's manifest
// and two buttons whose commands do only what a capture must do, with no
// checks and no naming. The benchmark presses the buttons as it presses the
// program's Capture button.
//   1  Capture: minimise, let messages run once, grab the screen
//      rectangle, hand it to the clipboard, read it back, write it with
//      GetDIBits and one write to a temporary file, flush it to disk and
//      rename it over the name, as the program saves, restore
//   2  Wait: the same with the program's wait for the windows underneath to
//      repaint between the messages and the grab
//   3  the hotkey's capture (also Ctrl+Shift+F11): the same grab, clipboard,
//      read-back and save with no window leaving the screen
//   4  writes what the captures since the last 4 took, step by step, to
//      steps.txt and forgets it
// The step times are kept in memory while the captures run, so writing them
// adds nothing to a capture.
#include <windows.h>

#include <cstdio>
#include <optional>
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

constexpr WPARAM kPlain = 1;
constexpr WPARAM kWaiting = 2;
constexpr WPARAM kInPlace = 3;
constexpr WPARAM kWriteSteps = 4;
constexpr int kHotkeyId = 1;

// When each step of one capture ended, in performance counter ticks, which
// every process of the session shares; 0 for a step the command leaves out.
struct Steps {
    WPARAM command = 0;
    LONGLONG entered = 0;
    LONGLONG minimised = 0;
    LONGLONG messages = 0;
    LONGLONG waited = 0;
    LONGLONG grabbed = 0;
    LONGLONG onClipboard = 0;
    LONGLONG readBack = 0;
    LONGLONG saved = 0;
    LONGLONG restored = 0;
    double waitMs = 0;
    bool boundReached = false;
};

// Room for the accounts a benchmark asks for, made at the start, so the
// floor's memory grows only by Wine's own while captures run; accounts past
// it (the endurance run's thousand captures go on beyond it) are not kept.
constexpr std::size_t kMostSteps = 512;
std::vector<Steps> gSteps;
int gCount = 0;

LONGLONG Now() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void Capture(HWND hwnd, WPARAM command) {
    Steps steps;
    steps.command = command;
    steps.entered = Now();
    const bool away = command != kInPlace;
    // Built only when it is used: reading what the window shows is the
    // wait's own work.
    std::optional<glint::UncoveredArea> uncovered;
    if (command == kWaiting) uncovered.emplace(hwnd, kArea);
    if (away) {
        ::ShowWindow(hwnd, SW_MINIMIZE);
        steps.minimised = Now();
        if (uncovered) uncovered->AskUnderneath();
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        steps.messages = Now();
    }
    if (uncovered) {
        const glint::RepaintWaitResult waited =
            uncovered->WaitForRepaint(glint::kRepaintWaitBoundMs);
        steps.waited = Now();
        steps.waitMs = waited.milliseconds;
        steps.boundReached = waited.boundReached;
    }

    HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HDC memory = ::CreateCompatibleDC(display);
    HBITMAP bitmap = ::CreateCompatibleBitmap(display, kWidth, kHeight);
    ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, kWidth, kHeight, display, kArea.left, kArea.top, SRCCOPY);
    steps.grabbed = Now();
    ::OpenClipboard(hwnd);
    ::EmptyClipboard();
    ::SetClipboardData(CF_BITMAP, bitmap);
    ::CloseClipboard();
    ::DeleteDC(memory);
    steps.onClipboard = Now();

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
    steps.readBack = Now();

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
    ::MoveFileExW(temporary.c_str(), name.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    steps.saved = Now();
    if (away) {
        ::ShowWindow(hwnd, SW_RESTORE);
        steps.restored = Now();
    }
    if (gSteps.size() < kMostSteps) gSteps.push_back(steps);
}

// One line a capture: the command, the step ends in ticks, the wait's own
// milliseconds and whether it reached its bound.
void WriteSteps() {
    if (FILE* log = std::fopen("steps.txt", "w")) {
        for (const Steps& s : gSteps) {
            std::fprintf(log, "%u %lld %lld %lld %lld %lld %lld %lld %lld %lld %.3f %d\n",
                         static_cast<unsigned>(s.command), s.entered, s.minimised, s.messages,
                         s.waited, s.grabbed, s.onClipboard, s.readBack, s.saved, s.restored,
                         s.waitMs, s.boundReached ? 1 : 0);
        }
        std::fclose(log);
    }
    gSteps.clear();
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const WPARAM command = LOWORD(wParam);
            if (command == kPlain || command == kWaiting || command == kInPlace) {
                Capture(hwnd, command);
            } else if (command == kWriteSteps) {
                WriteSteps();
            }
            return 0;
        }
        case WM_HOTKEY:
            if (wParam == kHotkeyId) Capture(hwnd, kInPlace);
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
    HWND hwnd =
        ::CreateWindowExW(0, kClass, L"Capture Floor", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0,
                          452, 256, 100, nullptr, nullptr, instance, nullptr);
    ::CreateWindowExW(0, L"BUTTON", L"Capture", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 61, 45,
                      hwnd, reinterpret_cast<HMENU>(kPlain), instance, nullptr);
    ::CreateWindowExW(0, L"BUTTON", L"Wait", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 69, 4, 61, 45,
                      hwnd, reinterpret_cast<HMENU>(kWaiting), instance, nullptr);
    gSteps.reserve(kMostSteps);
    ::RegisterHotKey(hwnd, kHotkeyId, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_F11);
    ::ShowWindow(hwnd, show);
    return glint::RunMessageLoop();
}
