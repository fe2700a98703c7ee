// The picture viewer benchmark, run inside the Wine desktop beside the
// program and its floor (viewer_floor.exe), each figure a median:
//   (a) opening the viewer over a directory of 10,000 .bmp files, until the
//       window is listed in full and painted;
//   (b) a selection, until the preview of a 640 x 480 capture is painted.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/menu_ids.h"
#include "bench/bench_common.h"
#include "bmp/bmp_writer.h"
#include "tests/e2e/glint_process.h"
#include "viewer/frmPicView_design.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;
using namespace std::chrono_literals;

constexpr int kFiles = 10000;
constexpr int kRounds = 31;

void WriteBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Bitmap(int width, int height, std::uint8_t shade) {
    glint::DibDescription dib;
    dib.width = width;
    dib.height = height;
    dib.bitsPerPixel = 32;
    dib.compression = glint::kBiBitfields;
    dib.masks = {0xff0000, 0xff00, 0xff};
    std::vector<std::uint8_t> rows(glint::DibStride(width, 32) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * shade / 7);
    return glint::EncodeBmpFile(dib, rows);
}

// One program with a viewer to open: Glint, or the floor.
struct Subject {
    DWORD pid;
    HWND main;
    const wchar_t* viewerCaption;
    bool floor;
};

HWND ListOf(HWND viewer) { return ::FindWindowExW(viewer, nullptr, L"ListBox", nullptr); }

bool Painted(HWND viewer) { return viewer && !::GetUpdateRect(viewer, nullptr, FALSE); }

// Milliseconds from the command to a viewer listing `count` files, painted.
// The viewer stays open; *viewer receives it.
double TimeOpen(const Subject& s, int count, HWND* viewer) {
    const auto start = Clock::now();
    if (s.floor) {
        ::PostMessageW(s.main, WM_COMMAND, 1, 0);
    } else {
        ::PostMessageW(s.main, WM_COMMAND, glint::kMnuToolsPix, 0);
    }
    HWND found = nullptr;
    while (Ms(Clock::now() - start) < 60000) {
        found = bench::FindTopWindow(s.pid, s.viewerCaption);
        if (found && ::SendMessageW(ListOf(found), LB_GETCOUNT, 0, 0) == count && Painted(found)) {
            *viewer = found;
            return Ms(Clock::now() - start);
        }
        ::Sleep(0);
    }
    return -1;
}

void CloseViewer(HWND viewer) {
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    e2e::WaitFor([&] { return !::IsWindow(viewer); });
}

// Milliseconds from selecting entry `index` to its preview painted.
double TimeSelect(const Subject& s, HWND viewer, int index) {
    const auto start = Clock::now();
    if (s.floor) {
        ::SendMessageW(s.main, WM_COMMAND, static_cast<WPARAM>(2 + index), 0);
    } else {
        // A key the list answers with a selection, as a user's would.
        ::SendMessageW(ListOf(viewer), WM_KEYDOWN, index ? VK_END : VK_HOME, 0);
        if (::SendMessageW(ListOf(viewer), LB_GETCURSEL, 0, 0) != index) return -1;
    }
    while (Ms(Clock::now() - start) < 10000) {
        if (Painted(viewer)) return Ms(Clock::now() - start);
        ::Sleep(0);
    }
    return -1;
}

class Program {
public:
    Program(const std::wstring& exe, const std::wstring& directory, const wchar_t* caption) {
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              directory.c_str(), &startup, &info_)) {
            return;
        }
        e2e::WaitFor([&] { return (main_ = bench::FindTopWindow(info_.dwProcessId, caption)) != nullptr; });
    }
    ~Program() {
        if (!info_.hProcess) return;
        ::TerminateProcess(info_.hProcess, 0);
        ::WaitForSingleObject(info_.hProcess, 5000);
        ::CloseHandle(info_.hProcess);
        ::CloseHandle(info_.hThread);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    DWORD pid() const { return info_.dwProcessId; }
    HWND main() const { return main_; }

private:
    PROCESS_INFORMATION info_{};
    HWND main_ = nullptr;
};

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& floor,
            double goal, bool& failed) {
    const bool missing = std::count(ours.begin(), ours.end(), -1.0) ||
                         std::count(floor.begin(), floor.end(), -1.0);
    failed = failed || missing;
    const double g = Median(ours), f = Median(floor);
    std::printf("%s (median of %d): Glint %.1f ms, floor program %.1f ms\n", what, kRounds, g, f);
    std::printf("%s ratio: %.2f (goal: at most %.1f)%s\n", what, f > 0 ? g / f : 0.0, goal,
                missing ? " - some rounds did not finish" : "");
}

}  // namespace

int main() {
    ::SetProcessDPIAware();
    e2e::settings::Clear();
    const std::wstring dir = e2e::ProgramDirectory();
    bool failed = false;

    {
        e2e::TempDirectory many;
        const std::vector<std::uint8_t> small = Bitmap(1, 1, 3);
        for (int i = 0; i < kFiles; ++i) WriteBytes(many.File(L"shot" + std::to_wstring(i) + L".bmp"), small);
        e2e::Glint glint(many.path());
        Program floor(dir + L"\\viewer_floor.exe", many.path(), L"Viewer Floor Main");
        if (!glint.Started() || !floor.main()) return 1;
        const Subject subjects[] = {
            {glint.pid(), glint.main(), glint::frmPicView_design::kForm.caption, false},
            {floor.pid(), floor.main(), L"Viewer Floor", true}};
        std::vector<double> times[2];
        for (int round = -1; round < kRounds; ++round) {  // the first warms the caches
            for (int k = 0; k < 2; ++k) {
                HWND viewer = nullptr;
                const double t = TimeOpen(subjects[k], kFiles, &viewer);
                if (round >= 0) times[k].push_back(t);
                if (viewer) CloseViewer(viewer);
            }
        }
        Report("viewer open over 10,000 files to first complete paint", times[0], times[1], 1.2, failed);
    }

    {
        e2e::TempDirectory captures;
        WriteBytes(captures.File(L"a.bmp"), Bitmap(640, 480, 5));
        WriteBytes(captures.File(L"b.bmp"), Bitmap(640, 480, 9));
        e2e::Glint glint(captures.path());
        Program floor(dir + L"\\viewer_floor.exe", captures.path(), L"Viewer Floor Main");
        if (!glint.Started() || !floor.main()) return 1;
        const Subject subjects[] = {
            {glint.pid(), glint.main(), glint::frmPicView_design::kForm.caption, false},
            {floor.pid(), floor.main(), L"Viewer Floor", true}};
        HWND viewers[2] = {};
        for (int k = 0; k < 2; ++k) TimeOpen(subjects[k], 2, &viewers[k]);
        std::vector<double> times[2];
        for (int round = -2; round < kRounds; ++round) {
            for (int k = 0; k < 2; ++k) {
                const double t = TimeSelect(subjects[k], viewers[k], (round + 2) % 2);
                if (round >= 0) times[k].push_back(t);
            }
        }
        Report("selection to 640 x 480 preview painted", times[0], times[1], 1.5, failed);
    }
    e2e::settings::Clear();
    std::fflush(stdout);
    return failed ? 1 : 0;
}
