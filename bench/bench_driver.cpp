// Drives the benchmarks from inside the Wine desktop:
//   bench_driver startup    Glint.exe against text_box_window.exe (the fair floor)
//                           and minimal_window.exe, start to first paint
//   bench_driver capture    Capture press to file on disk and window back and painted, against
//                           capture_floor.exe; the hotkey with nothing of Glint's over the
//                           rectangle, against the floor's hotkey capture; where the time goes
//                           (capture_bench.cpp)
//   bench_driver endurance  1,000 captures in a row: memory and file completeness
//   bench_driver formats    a capture saved as BMP against PNG, the PNG on the clipboard made
//                           when asked for, and the sizes (format_bench.cpp)
// Prints its figures; bench/run runs these three and the viewer benchmark.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/capture_trace.h"
#include "tests/e2e/glint_process.h"

namespace {

using bench::Clock;
using bench::FileSize;
using bench::FloorProgram;
using bench::IsCompleteBmp;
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

namespace bench {
int CaptureBench();
}  // namespace bench

int main(int argc, char** argv) {
    ::SetProcessDPIAware();
    const std::string mode = argc > 1 ? argv[1] : "";
    int result = 2;
    if (mode == "startup") result = Startup();
    if (mode == "capture") result = bench::CaptureBench();
    if (mode == "endurance") result = Endurance();
    if (mode == "formats") result = CaptureFormats();
    std::fflush(stdout);
    return result;
}
