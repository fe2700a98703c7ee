// Drives the benchmarks from inside the Wine desktop:
//   bench_driver startup    Glint.exe against text_box_window.exe (the fair floor)
//                           and minimal_window.exe, start to first paint
//   bench_driver capture    Capture press to file on disk and window back and painted, against
//                           capture_floor.exe; the hotkey with nothing of Glint's over the
//                           rectangle, against the same floor
//   bench_driver endurance  1,000 captures in a row: memory and file completeness
//   bench_driver formats    a capture saved as BMP against PNG, and their sizes (format_bench.cpp)
// Prints its figures; bench/run runs these three and the viewer benchmark.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "capture/capture_area.h"
#include "capture/repaint_wait.h"
#include "tests/e2e/glint_process.h"
#include "tests/support/reference_bmp.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;
using namespace std::chrono_literals;

// Starts a program and returns the milliseconds until its window is shown
// and painted (no part of it waiting for a paint), then closes it.
double TimeToFirstPaint(const std::wstring& exe, const wchar_t* caption,
                        const std::wstring& directory) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const auto start = Clock::now();
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          directory.c_str(), &startup, &info)) {
        return -1;
    }
    HWND found = nullptr;
    double elapsed = -1;
    while (Ms(Clock::now() - start) < 20000) {
        found = bench::FindTopWindow(info.dwProcessId, caption);
        if (found && !::GetUpdateRect(found, nullptr, FALSE)) {
            elapsed = Ms(Clock::now() - start);
            break;
        }
        ::Sleep(1);
    }
    if (found) ::PostMessageW(found, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        ::TerminateProcess(info.hProcess, 1);
    }
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    return elapsed;
}

int Startup() {
    const std::wstring dir = e2e::ProgramDirectory();
    e2e::TempDirectory work;
    struct Program {
        const wchar_t* exe;
        const wchar_t* caption;
        std::vector<double> times;
    } programs[] = {
        {L"\\Glint.exe", e2e::kMainCaption, {}},
        // The fair floor: the program's manifest and one text box, whose
        // common controls 6 load with it.
        {L"\\text_box_window.exe", L"Text Box Window", {}},
        {L"\\minimal_window.exe", L"Minimal Window", {}},
    };
    for (Program& program : programs) {
        TimeToFirstPaint(dir + program.exe, program.caption, work.path());  // warm the caches
    }
    for (int round = 0; round < 30; ++round) {
        for (Program& program : programs) {
            program.times.push_back(TimeToFirstPaint(dir + program.exe, program.caption, work.path()));
        }
    }
    e2e::settings::Clear();
    const double g = Median(programs[0].times), f = Median(programs[1].times),
                 m = Median(programs[2].times);
    std::printf("startup to first paint (median of 30): Glint %.1f ms, text box window (fair "
                "floor) %.1f ms, minimal window %.1f ms\n",
                g, f, m);
    std::printf("startup ratio against the fair floor: %.2f (goal: at most 1.05); against the "
                "minimal window: %.2f\n",
                f > 0 ? g / f : 0.0, m > 0 ? g / m : 0.0);
    return g > 0 && f > 0 && m > 0 ? 0 : 1;
}

std::uintmax_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uintmax_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Whether the file is a complete .bmp: its headers check out against its
// length. Read once the save's rename no longer holds it.
bool IsCompleteBmp(const std::wstring& path) {
    e2e::WaitWhileHeld(path);
    std::ifstream in(path.c_str(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const auto parsed = glint::ParseBmpFile(bytes);
    return parsed && parsed->dib.width == glint::kCaptureWidth &&
           parsed->dib.height == glint::kCaptureHeight &&
           bytes.size() == parsed->pixelOffset + parsed->stride * glint::kCaptureHeight;
}

BOOL CALLBACK FindPendingPaint(HWND child, LPARAM param) {
    if (!::GetUpdateRect(child, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
}

// The window is on the screen in its normal state with nothing of it, its
// child windows included, waiting for a paint.
bool BackAndPainted(HWND window) {
    if (::IsIconic(window) || !::IsWindowVisible(window) || ::GetUpdateRect(window, nullptr, FALSE)) {
        return false;
    }
    bool pending = false;
    ::EnumChildWindows(window, FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    return !pending;
}

// Presses Capture (a posted click, as a queued mouse click would be) and
// returns the milliseconds until `file` is complete and the window is back
// and painted: what the user waits for before the next capture. The window
// is back at its first paint after it left: Wine paints a restored window
// once more a moment later, which a program that saves before it restores
// has finished before and one that saves on a thread of its own would
// otherwise be timed to.
// With `parts`, its two ends are kept there too.
struct CaptureParts {
    double back = -1;
    double saved = -1;
};
double TimeCapture(HWND window, HWND button, const std::wstring& file, std::uintmax_t size,
                   bool floor, WPARAM floorCommand = 1, CaptureParts* parts = nullptr) {
    const auto start = Clock::now();
    if (floor) {
        ::PostMessageW(window, WM_COMMAND, floorCommand, 0);
    } else {
        ::PostMessageW(button, BM_CLICK, 0, 0);
    }
    double saved = -1, back = -1;
    bool left = false;  // seen minimised
    while (Ms(Clock::now() - start) < 10000) {
        const double now = Ms(Clock::now() - start);
        if (saved < 0 && FileSize(file) == size) saved = now;
        const bool painted = BackAndPainted(window);
        if (::IsIconic(window) || !::IsWindowVisible(window)) {
            left = true;
        } else if (back < 0 && left && painted) {
            back = now;
        }
        if (saved >= 0 && painted && (back >= 0 || !left)) {
            if (back < 0) back = now;  // never seen away
            if (parts) *parts = CaptureParts{back, saved};
            return std::max(saved, back);
        }
        ::Sleep(0);
    }
    return -1;
}

// A window of this driver in front with the keyboard, as the game would be,
// away from the capture rectangle.
class GameStandIn {
public:
    GameStandIn() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"BenchGame";
        ::RegisterClassW(&wc);
        hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"Bench Game", WS_POPUP | WS_VISIBLE, 700,
                                  60, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        ::SetForegroundWindow(hwnd_);
        e2e::WaitFor([&] { return ::GetForegroundWindow() == hwnd_; }, 5s);
    }
    ~GameStandIn() { ::DestroyWindow(hwnd_); }
    GameStandIn(const GameStandIn&) = delete;
    GameStandIn& operator=(const GameStandIn&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// Presses the capture hotkey and returns the milliseconds until `file` is
// complete with the main window on the screen and painted.
double TimeHotkeyCapture(HWND window, const std::wstring& file, std::uintmax_t size) {
    const auto start = Clock::now();
    e2e::PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
    while (Ms(Clock::now() - start) < 10000) {
        if (FileSize(file) == size && BackAndPainted(window)) return Ms(Clock::now() - start);
        ::Sleep(0);
    }
    return -1;
}

// The floor program, running in `directory` until the object goes.
class FloorProgram {
public:
    explicit FloorProgram(const std::wstring& directory) {
        const std::wstring exe = e2e::ProgramDirectory() + L"\\capture_floor.exe";
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              directory.c_str(), &startup, &info_)) {
            return;
        }
        e2e::WaitFor([&] {
            return (hwnd_ = bench::FindTopWindow(info_.dwProcessId, L"Capture Floor")) != nullptr;
        });
    }
    ~FloorProgram() {
        if (!info_.hProcess) return;
        if (hwnd_) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(info_.hProcess, 5000) != WAIT_OBJECT_0) {
            ::TerminateProcess(info_.hProcess, 1);
        }
        ::CloseHandle(info_.hProcess);
        ::CloseHandle(info_.hThread);
    }
    FloorProgram(const FloorProgram&) = delete;
    FloorProgram& operator=(const FloorProgram&) = delete;
    HWND hwnd() const { return hwnd_; }
    HANDLE process() const { return info_.hProcess; }

private:
    PROCESS_INFORMATION info_{};
    HWND hwnd_ = nullptr;
};

int Capture() {
    e2e::settings::Clear();
    e2e::TempDirectory work;
    e2e::Glint glint(work.path());
    if (!glint.Started()) return 1;
    ::SendMessageW(glint.PrefixBox(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"bench"));

    FloorProgram floor(work.path());
    if (!floor.hwnd()) return 1;

    // Glint's first capture tells the file size at this display's depth.
    TimeCapture(glint.main(), glint.CaptureButton(), work.File(L"bench0.bmp"), 0, false);
    e2e::WaitFor([&] { return IsCompleteBmp(work.File(L"bench0.bmp")); });
    const std::uintmax_t glintSize = FileSize(work.File(L"bench0.bmp"));
    const std::uintmax_t floorSize = 54 + glint::kCaptureWidth * glint::kCaptureHeight * 4;
    TimeCapture(floor.hwnd(), nullptr, work.File(L"floor0.bmp"), floorSize, true);

    std::vector<double> ours, bare, oursBack, oursSaved;
    for (int round = 1; round <= 30; ++round) {
        CaptureParts parts;
        ours.push_back(TimeCapture(glint.main(), glint.CaptureButton(),
                                   work.File(L"bench" + std::to_wstring(round) + L".bmp"),
                                   glintSize, false, 1, &parts));
        oursBack.push_back(parts.back);
        oursSaved.push_back(parts.saved);
        bare.push_back(TimeCapture(floor.hwnd(), nullptr,
                                   work.File(L"floor" + std::to_wstring(round) + L".bmp"),
                                   floorSize, true));
    }
    e2e::settings::Clear();

    const bool failed = std::count(ours.begin(), ours.end(), -1.0) ||
                        std::count(bare.begin(), bare.end(), -1.0);
    const double g = Median(ours), f = Median(bare);
    std::printf("capture, press to file on disk and window back and painted (median of 30): "
                "Glint %.1f ms, "
                "floor program %.1f ms (both save durably: temporary file, flush, rename)\n",
                g, f);
    std::printf("capture ratio: %.2f (goal: at most 1.15, the restore and Glint's wait for the "
                "windows underneath included)%s\n",
                f > 0 ? g / f : 0.0, failed ? " - some captures did not finish" : "");
    std::printf("Glint's two ends (median of 30; the file is saved after the window is back): "
                "press to window back and painted %.1f ms, press to file on disk %.1f ms\n",
                Median(oursBack), Median(oursSaved));

    // The hotkey with nothing of Glint's over the rectangle: the main window
    // beside it, another program's window in front with the keyboard.
    ::SetWindowPos(glint.main(), nullptr, 700, 560, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    e2e::WaitFor([&] { return BackAndPainted(glint.main()); });
    std::vector<double> hotkey;
    {
        const GameStandIn game;
        for (int round = 31; round <= 60; ++round) {
            ::SetForegroundWindow(game.hwnd());
            e2e::WaitFor([&] { return ::GetForegroundWindow() == game.hwnd(); }, 5s);
            hotkey.push_back(TimeHotkeyCapture(
                glint.main(), work.File(L"bench" + std::to_wstring(round) + L".bmp"), glintSize));
        }
    }
    const bool hotkeyFailed = std::count(hotkey.begin(), hotkey.end(), -1.0) != 0;
    const double h = Median(hotkey);
    std::printf("hotkey capture with nothing of Glint's over the rectangle, press to file on disk "
                "(median of 30): Glint %.1f ms, the same floor program %.1f ms\n",
                h, f);
    std::printf("hotkey capture ratio against the floor: %.2f (expected well under 1.0: no window "
                "leaves the screen and nothing is waited for)%s\n",
                f > 0 ? h / f : 0.0, hotkeyFailed ? " - some captures did not finish" : "");

    // The wait alone, timed by the floor program running the program's own
    // wait: at rest, then with twice as many busy threads as cores.
    int next = 31;  // the floor's next file
    auto waits = [&](const char* when) {
        const std::wstring log = work.File(L"waits.txt");
        ::DeleteFileW(log.c_str());
        for (int round = 0; round < 30; ++round, ++next) {
            TimeCapture(floor.hwnd(), nullptr, work.File(L"floor" + std::to_wstring(next) + L".bmp"),
                        floorSize, true, 2);
        }
        std::vector<double> times;
        int bounded = 0;
        std::ifstream in(log.c_str());
        double ms = 0;
        int reached = 0;
        while (in >> ms >> reached) {
            times.push_back(ms);
            bounded += reached;
        }
        std::sort(times.begin(), times.end());
        std::printf("repaint wait %s (%zu captures): median %.2f ms, slowest %.2f ms, %d reached "
                    "the %u ms bound\n",
                    when, times.size(), Median(times), times.empty() ? 0.0 : times.back(), bounded,
                    static_cast<unsigned>(glint::kRepaintWaitBoundMs));
    };
    waits("at rest");
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < 2 * std::thread::hardware_concurrency(); ++i) {
        load.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    }
    waits("with every CPU busy");
    stop = true;
    for (std::thread& thread : load) thread.join();
    return failed || hotkeyFailed ? 1 : 0;
}

SIZE_T PrivateBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    ::K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters);
    // Wine leaves PrivateUsage at zero for other processes; PagefileUsage is
    // the same figure, the memory committed to the process alone.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

int Endurance() {
    e2e::settings::Clear();
    e2e::TempDirectory work;
    e2e::Glint glint(work.path());
    if (!glint.Started()) return 1;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, glint.pid());
    ::SendMessageW(glint.PrefixBox(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"run"));

    constexpr int kCaptures = 1000;
    int complete = 0;
    SIZE_T before = 0;
    SIZE_T halfway = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kCaptures; ++i) {
        const std::wstring file = work.File(L"run" + std::to_wstring(i) + L".bmp");
        ::PostMessageW(glint.CaptureButton(), BM_CLICK, 0, 0);
        e2e::WaitFor([&] { return !::IsIconic(glint.main()) && FileSize(file) > 0; }, 10s);
        e2e::WaitFor([&] { return !::IsIconic(glint.main()); }, 10s);
        complete += IsCompleteBmp(file);
        ::DeleteFileW(file.c_str());
        // The first capture creates the thumbnail and the clipboard bitmap
        // that every later one replaces: measure from there.
        if (i == 0) before = PrivateBytes(process);
        if (i == kCaptures / 2 - 1) halfway = PrivateBytes(process);
    }
    const double seconds = Ms(Clock::now() - start) / 1000;
    const SIZE_T after = PrivateBytes(process);
    ::CloseHandle(process);
    e2e::settings::Clear();
    const double growth = (static_cast<double>(after) - static_cast<double>(before)) / 1048576.0;
    std::printf("endurance: %d captures in %.1f s, %d of them complete files\n", kCaptures, seconds,
                complete);
    std::printf("endurance memory (private bytes): after the first capture %.2f MB, after %d "
                "%.2f MB, after the last %.2f MB, growth %.2f MB (goal: under 2 MB)\n",
                static_cast<double>(before) / 1048576.0, kCaptures / 2,
                static_cast<double>(halfway) / 1048576.0, static_cast<double>(after) / 1048576.0,
                growth);

    // The same number of captures by the floor program, for what Wine itself
    // keeps per capture.
    FloorProgram floor(work.path());
    if (floor.hwnd()) {
        SIZE_T floorBefore = 0;
        for (int i = 0; i < kCaptures; ++i) {
            ::SendMessageW(floor.hwnd(), WM_COMMAND, 1, 0);
            ::DeleteFileW(work.File(L"floor" + std::to_wstring(i) + L".bmp").c_str());
            if (i == 0) floorBefore = PrivateBytes(floor.process());
        }
        const SIZE_T floorAfter = PrivateBytes(floor.process());
        std::printf("endurance memory of the floor program, same %d captures: growth %.2f MB\n",
                    kCaptures,
                    (static_cast<double>(floorAfter) - static_cast<double>(floorBefore)) / 1048576.0);
    }
    return complete == kCaptures ? 0 : 1;
}

}  // namespace

int CaptureFormats();

int main(int argc, char** argv) {
    ::SetProcessDPIAware();
    const std::string mode = argc > 1 ? argv[1] : "";
    int result = 2;
    if (mode == "startup") result = Startup();
    if (mode == "capture") result = Capture();
    if (mode == "endurance") result = Endurance();
    if (mode == "formats") result = CaptureFormats();
    std::fflush(stdout);
    return result;
}
