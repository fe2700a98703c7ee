// The floor for the picture viewer benchmark: the least a Win32 program does
// for the same two jobs, with no checks.
//   WM_COMMAND 1: open a window that lists the current directory's *.bmp
//                 files into a sorted list box, and paint it.
//   WM_COMMAND 2 + n: read file n of the list with one plain read, decode it
//                 with the same reader the program uses, and paint it into a
//                 269 x 213 box with StretchDIBits in halftone mode; the
//                 benchmark times it to the end of that paint.
#include <windows.h>

#include <string>
#include <vector>

#include "bmp/bmp_reader.h"

namespace {

// Both handles are null while no viewer is open: OpenViewer sets them and WM_CLOSE clears them, so
// MainProc can test gList before it acts on a selection.
HWND gList = nullptr;
HWND gViewer = nullptr;
// ShowEntry replaces this and WM_PAINT draws from it, both on the one thread that runs the message
// loop, so no lock is needed.
glint::DecodedBmp gPicture;

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(hwnd, &paint);
        ::FillRect(dc, &paint.rcPaint, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
        // Empty until the first selection, and again after a file that gives no picture; then only
        // the background is painted.
        if (!gPicture.pixels.empty()) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = gPicture.width;
            // A negative height tells GDI that the first row in memory is the top one; a positive
            // one would draw the picture upside down.
            info.bmiHeader.biHeight = -gPicture.height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            ::SetStretchBltMode(dc, HALFTONE);
            ::SetBrushOrgEx(dc, 0, 0, nullptr);
            ::StretchDIBits(dc, 112, 8, 269, 213, 0, 0, gPicture.width, gPicture.height,
                            gPicture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        }
        ::EndPaint(hwnd, &paint);
        return 0;
    }
    // Destroying the viewer destroys its child list too, so both handles go. No quit message is
    // posted, since the main window must live on to open the next viewer.
    if (message == WM_CLOSE) {
        ::DestroyWindow(hwnd);
        gViewer = nullptr;
        gList = nullptr;
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The window is created without WS_VISIBLE and shown only once the list is full, so adding names
// causes no repainting on the way.
void OpenViewer(HINSTANCE instance) {
    gViewer = ::CreateWindowExW(0, L"ViewerFloorWindow", L"Viewer Floor",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 560, 420, 400, 280,
                                nullptr, nullptr, instance, nullptr);
    // LBS_SORT makes an entry's index follow the sorted names, not the order the search finds
    // them: a.bmp is 0 and b.bmp is 1.
    gList = ::CreateWindowExW(0, L"LISTBOX", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT | LBS_NOINTEGRALHEIGHT,
                              8, 8, 97, 266, gViewer, nullptr, instance, nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(L"*.bmp", &found);
    if (search != INVALID_HANDLE_VALUE) {
        // FindFirstFileW has already filled in the first match, so the body runs before the next
        // one is asked for.
        do {
            ::SendMessageW(gList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::ShowWindow(gViewer, SW_SHOWNORMAL);
}

void ShowEntry(int index) {
    wchar_t name[MAX_PATH] = {};
    ::SendMessageW(gList, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
    std::vector<std::uint8_t> bytes;
    HANDLE file = ::CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        ::GetFileSizeEx(file, &size);
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        // Keeps only the bytes really read, so the decoder never takes the zero fill for file
        // content.
        bytes.resize(got);
        ::CloseHandle(file);
    }
    glint::BmpDecodeResult decoded = glint::DecodeBmp(bytes);
    // Moves the decoded picture instead of copying it. A failed decode stores an empty one, so the
    // previous preview does not stay on.
    gPicture = decoded.picture ? std::move(*decoded.picture) : glint::DecodedBmp{};
    ::InvalidateRect(gViewer, nullptr, FALSE);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && lParam == 0) {
        if (wParam == 1) OpenViewer(reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)));
        // Command 3, for example, shows entry 1. Without an open viewer the command is dropped.
        if (wParam >= 2 && gList) ShowEntry(static_cast<int>(wParam - 2));
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW wc{};
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = ViewerProc;
    wc.lpszClassName = L"ViewerFloorWindow";
    ::RegisterClassW(&wc);
    // The same structure serves for both classes; only the procedure and the name change.
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = L"ViewerFloorMain";
    ::RegisterClassW(&wc);
    HWND main = ::CreateWindowExW(0, L"ViewerFloorMain", L"Viewer Floor Main",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 600, 200, 80, nullptr,
                                  nullptr, instance, nullptr);
    ::ShowWindow(main, show);
    MSG message;
    // Stops on WM_QUIT, which returns 0, and on an error, which returns -1.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
