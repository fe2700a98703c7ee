// bench_driver formats: a capture saved as BMP against the same capture
// saved as PNG, in one program switched between the two by its Options
// menu, round by round: the press to the window back and painted (the time
// the game is disturbed), and the press to the file complete on disk. Then
// the time another program's asking for the PNG beside the bitmap on the
// clipboard takes, the program making it then. Then the size of the PNG
// against the BMP for three real screens under the capture rectangle: the
// program's tiled backdrop, Notepad with text, and a photograph.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "capture/capture_area.h"
#include "tests/e2e/glint_process.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;
using namespace std::chrono_literals;

constexpr int kWidth = glint::kCaptureWidth;
constexpr int kHeight = glint::kCaptureHeight;

std::uintmax_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uintmax_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

BOOL CALLBACK FindPendingPaint(HWND child, LPARAM param) {
    if (!::GetUpdateRect(child, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
}

bool BackAndPainted(HWND window) {
    if (::IsIconic(window) || !::IsWindowVisible(window) ||
        ::GetUpdateRect(window, nullptr, FALSE)) {
        return false;
    }
    bool pending = false;
    ::EnumChildWindows(window, FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    return !pending;
}

struct Timing {
    double back = -1;   // press to the window back and painted
    double saved = -1;  // press to the file on disk under its name
};

// Presses Capture and times both ends. The window is back once the grab is
// on the clipboard (which changes with it) and the window is on the screen
// again, painted; the file is complete once it has its name, which it takes
// in one rename when it is.
Timing TimeCapture(const e2e::Glint& glint, const std::wstring& file) {
    Timing timing;
    const DWORD clipboard = ::GetClipboardSequenceNumber();
    const auto start = Clock::now();
    ::PostMessageW(glint.CaptureButton(), BM_CLICK, 0, 0);
    while (Ms(Clock::now() - start) < 10000 && (timing.back < 0 || timing.saved < 0)) {
        const double now = Ms(Clock::now() - start);
        if (timing.back < 0 && ::GetClipboardSequenceNumber() != clipboard &&
            BackAndPainted(glint.main())) {
            timing.back = now;
        }
        if (timing.saved < 0 && FileSize(file) > 0) timing.saved = now;
        ::Sleep(0);
    }
    return timing;
}

// Switches the program's save format with its menu, as a user would.
bool Choose(const e2e::Glint& glint, bool png) {
    if (!glint.ChooseMenuItem('O', png ? 'P' : 'B')) return false;
    return e2e::WaitFor(
        [&] { return e2e::settings::Read(L"SaveFormat") == (png ? L"PNG" : L"BMP"); });
}

// A window of the driver's own over the capture rectangle, showing a picture.
// Its window lives on a thread of its own that answers its messages, as a
// program under the rectangle would: the capture waits for those to repaint.
class Scene {
public:
    explicit Scene(HBITMAP picture) : picture_(picture) {
        ready_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { Run(); });
        ::WaitForSingleObject(ready_, 10000);
    }
    ~Scene() {
        if (hwnd_) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        thread_.join();
        ::CloseHandle(ready_);
        ::DeleteObject(picture_);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

private:
    void Run() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"GlintBenchScene";
        ::RegisterClassW(&wc);
        hwnd_ = ::CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"scene", WS_POPUP, 0, 0,
                                  kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(picture_));
        ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        ::UpdateWindow(hwnd_);
        ::SetEvent(ready_);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(hwnd, &paint);
            auto* picture = reinterpret_cast<HBITMAP>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            HDC memory = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(memory, picture);
            ::BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
            ::EndPaint(hwnd, &paint);
            return 0;
        }
        if (message == WM_ERASEBKGND) return 1;
        if (message == WM_DESTROY) ::PostQuitMessage(0);
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HBITMAP picture_;
    HANDLE ready_ = nullptr;
    HWND hwnd_ = nullptr;
    std::thread thread_;
};

// A 640 x 480 bitmap drawn by `draw` into a memory DC.
template <typename Draw>
HBITMAP DrawPicture(Draw draw) {
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    draw(memory, screen);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

// The backdrop tile as Pillow decoded it at build time, tiled as the
// program's windows tile it.
HBITMAP TiledBackdrop() {
    std::ifstream in((e2e::ProgramDirectory() + L"\\tile-expected.ppm").c_str(), std::ios::binary);
    std::string magic, word;
    int width = 0, height = 0, maximum = 0;
    in >> magic;
    in >> word;  // the comment: "#" source N bytes crc32 X
    for (int k = 0; k < 5; ++k) in >> word;
    in >> width >> height >> maximum;
    in.get();
    if (!in || width <= 0 || height <= 0) return nullptr;
    std::vector<char> rgb(static_cast<std::size_t>(width * height * 3));
    in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()));
    std::vector<std::uint32_t> tile;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        tile.push_back((std::uint32_t{static_cast<std::uint8_t>(rgb[i])} << 16) |
                       (std::uint32_t{static_cast<std::uint8_t>(rgb[i + 1])} << 8) |
                       static_cast<std::uint8_t>(rgb[i + 2]));
    }
    return DrawPicture([&](HDC memory, HDC) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        for (int y = 0; y < kHeight; y += height) {
            for (int x = 0; x < kWidth; x += width) {
                ::SetDIBitsToDevice(memory, x, y, static_cast<DWORD>(width),
                                    static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height),
                                    tile.data(), &info, DIB_RGB_COLORS);
            }
        }
    });
}

// A photograph (the BMP suite's portrait) stretched over the rectangle with
// the system's smoothing, so it has a photograph's gradients and noise.
HBITMAP Photograph() {
    // The build copies it beside the driver; a trusted file, so the system's
    // loader may read it.
    const std::wstring path = e2e::ProgramDirectory() + L"\\hopper.bmp";
    auto* photo = static_cast<HBITMAP>(::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                    LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!photo) return nullptr;
    BITMAP size{};
    ::GetObjectW(photo, sizeof size, &size);
    HBITMAP picture = DrawPicture([&](HDC memory, HDC screen) {
        HDC source = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(source, photo);
        ::SetStretchBltMode(memory, HALFTONE);
        ::StretchBlt(memory, 0, 0, kWidth, kHeight, source, 0, 0, size.bmWidth, size.bmHeight,
                     SRCCOPY);
        ::SelectObject(source, old);
        ::DeleteDC(source);
    });
    ::DeleteObject(photo);
    return picture;
}

struct Found {
    DWORD pid;
    HWND window;
};

BOOL CALLBACK MatchProcess(HWND hwnd, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    if (owner != found->pid || !::IsWindowVisible(hwnd) || ::GetWindow(hwnd, GW_OWNER)) return TRUE;
    found->window = hwnd;
    return FALSE;
}

// The visible top-level window of a process, whatever its caption.
HWND MainWindowOf(DWORD pid) {
    Found found{pid, nullptr};
    ::EnumWindows(MatchProcess, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// Wine's Notepad with a page of text, its window over the rectangle.
class Notepad {
public:
    explicit Notepad(const std::wstring& directory) {
        const std::wstring text = directory + L"\\notes.txt";
        if (FILE* f = _wfopen(text.c_str(), L"wb")) {
            for (int line = 0; line < 60; ++line) {
                std::fprintf(f,
                             "%02d The Bramblegate Screenshot Utility saves each capture of the "
                             "game's window as a file.\r\n",
                             line);
            }
            std::fclose(f);
        }
        std::wstring commandLine = L"notepad.exe \"" + text + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              directory.c_str(), &startup, &info_)) {
            return;
        }
        e2e::WaitFor([&] { return (hwnd_ = MainWindowOf(info_.dwProcessId)) != nullptr; });
        if (!hwnd_) return;
        ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, kWidth, kHeight, SWP_SHOWWINDOW);
        e2e::WaitFor([&] { return !::GetUpdateRect(hwnd_, nullptr, FALSE); });
    }
    ~Notepad() {
        if (!info_.hProcess) return;
        if (hwnd_) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(info_.hProcess, 5000) != WAIT_OBJECT_0) {
            ::TerminateProcess(info_.hProcess, 1);
        }
        ::CloseHandle(info_.hProcess);
        ::CloseHandle(info_.hThread);
    }
    Notepad(const Notepad&) = delete;
    Notepad& operator=(const Notepad&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    PROCESS_INFORMATION info_{};
    HWND hwnd_ = nullptr;
};

// Asks the clipboard for the capture's PNG as a chat program would, which has
// the program make it (WM_RENDERFORMAT): the milliseconds the asking took,
// the clipboard already open, and the PNG's size; -1 when none came.
double TimePngRendering(std::size_t& bytes) {
    bytes = 0;
    if (!e2e::WaitFor([] { return ::OpenClipboard(nullptr) != FALSE; }, 2s)) return -1;
    const auto start = Clock::now();
    HANDLE data = ::GetClipboardData(::RegisterClipboardFormatW(L"PNG"));
    const double taken = Ms(Clock::now() - start);
    if (data) bytes = ::GlobalSize(data);
    ::CloseClipboard();
    return data ? taken : -1;
}

}  // namespace

int CaptureFormats() {
    e2e::settings::Clear();
    e2e::TempDirectory work;
    e2e::Glint glint(work.path());
    if (!glint.Started()) return 1;
    ::SendMessageW(glint.PrefixBox(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"bench"));
    int counter = 0;
    auto next = [&](bool png) {
        return work.File(L"bench" + std::to_wstring(counter++) + (png ? L".png" : L".bmp"));
    };
    auto capture = [&](bool png, Timing* timing) {
        if (!Choose(glint, png)) return std::wstring();
        const std::wstring file = next(png);
        const Timing taken = TimeCapture(glint, file);
        if (timing) *timing = taken;
        return taken.saved >= 0 && taken.back >= 0 ? file : std::wstring();
    };

    bool failed = false;
    {
        const Scene photo(Photograph());
        capture(false, nullptr);  // the first of each warms the caches
        capture(true, nullptr);
        std::vector<double> bmpBack, bmpSaved, pngBack, pngSaved;
        for (int round = 0; round < 30; ++round) {
            for (bool png : {false, true}) {
                Timing timing;
                failed |= capture(png, &timing).empty();
                (png ? pngBack : bmpBack).push_back(timing.back);
                (png ? pngSaved : bmpSaved).push_back(timing.saved);
            }
        }
        const double bb = Median(bmpBack), pb = Median(pngBack);
        std::printf(
            "capture as BMP (median of 30): press to window back and painted %.1f ms, "
            "press to file saved %.1f ms\n",
            bb, Median(bmpSaved));
        std::printf(
            "capture as PNG (median of 30): press to window back and painted %.1f ms, "
            "press to file saved %.1f ms\n",
            pb, Median(pngSaved));
        std::printf("PNG against BMP, press to window back: %.2f (goal: at most 1.05)%s\n",
                    bb > 0 ? pb / bb : 0.0, failed ? " - some captures did not finish" : "");

        // The PNG beside the bitmap on the clipboard, made when a program asks.
        std::vector<double> rendering;
        std::size_t bytes = 0;
        int missing = 0;
        for (int round = 0; round < 30; ++round) {
            if (capture(false, nullptr).empty()) continue;
            const double taken = TimePngRendering(bytes);
            if (taken < 0) {
                ++missing;
                continue;
            }
            rendering.push_back(taken);
        }
        std::printf(
            "PNG on the clipboard, 640 x 480 capture of a photograph (median of %zu): another "
            "program's GetClipboardData, the program rendering it, %.1f ms, %zu bytes%s\n",
            rendering.size(), rendering.empty() ? -1.0 : Median(rendering), bytes,
            missing ? " - some askings got no PNG" : "");
        failed |= rendering.empty();
    }

    // The three screens, one after the other over the rectangle.
    struct Sized {
        const char* what;
        std::uintmax_t bmp = 0;
        std::uintmax_t png = 0;
    };
    std::vector<Sized> sizes;
    auto measure = [&](const char* what) {
        Sized sized{what};
        const std::wstring bmp = capture(false, nullptr);
        const std::wstring png = capture(true, nullptr);
        sized.bmp = FileSize(bmp);
        sized.png = FileSize(png);
        sizes.push_back(sized);
    };
    {
        const Scene backdrop(TiledBackdrop());
        measure("the tiled backdrop");
    }
    {
        const Notepad notepad(work.path());
        if (notepad.hwnd()) measure("Notepad with a page of text");
    }
    {
        const Scene photo(Photograph());
        measure("a photograph");
    }
    for (const Sized& s : sizes) {
        std::printf(
            "size of one 640 x 480 capture of %s: BMP %ju bytes, PNG %ju bytes, PNG/BMP "
            "%.3f\n",
            s.what, s.bmp, s.png,
            s.bmp ? static_cast<double>(s.png) / static_cast<double>(s.bmp) : 0.0);
        failed |= s.bmp == 0 || s.png == 0;
    }
    e2e::settings::Clear();
    return failed ? 1 : 0;
}
