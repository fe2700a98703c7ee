// The picture viewer benchmark, run inside the Wine desktop beside the
// program and its floor (viewer_floor.exe), each figure a median:
//   (a) opening the viewer over a directory of 10,000 .bmp files, until the
//       window is listed in full and painted;
//   (b) a selection, until the preview of a 640 x 480 capture is on the
//       screen and the paint that put it there has ended, on both sides;
//   (c) the peak working set of a fresh Glint showing a kilobyte of RLE
//       that pictures 16 million rows, against one showing a capture;
//   (d) how soon the window answers while a 36-megapixel picture loads;
//   (e) decoding a 640 x 480 capture at each display depth, in this process,
//       against copying its bytes;
//   (f) the peak working set of a fresh Glint showing a PNG of 8192 x 8192
//       RGBA at 16 bits (at the pixel cap), against one showing a capture;
//   (g) passing over a PNG of a million empty image chunks: from the next
//       selection to its preview, against that selection from a small file;
//   (h) a 640 x 480 capture saved as PNG (by the system's encoder, as the
//       program saves it) scaled into the preview box, against the same
//       capture as a BMP, in this process;
//   (i) the main window's slowest answer while the viewer lists a folder of
//       100,000 files, from the command until the list is full.
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <psapi.h>

#include "app/menu_ids.h"
#include "bench/bench_common.h"
#include "bmp/bmp_reader.h"
#include "bmp/bmp_writer.h"
#include "png/png_codec.h"
#include "png/png_pixels.h"
#include "tests/e2e/glint_process.h"
#include "tests/support/made_up_png.h"
#include "tests/support/reference_bmp.h"
#include "viewer/bmp_preview.h"
#include "viewer/frmPicView_design.h"
#include "viewer/png_preview.h"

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

// A capture as the program saves it on a 24-bit display, its pixels varied,
// with a block of `marker` (0x00RRGGBB) at its top-left corner that the
// preview shows at the point the benchmark watches.
std::vector<std::uint8_t> Bitmap(int width, int height, std::uint8_t shade, std::uint32_t marker = 0) {
    glint::DibDescription dib;
    dib.width = width;
    dib.height = height;
    dib.bitsPerPixel = 32;
    dib.compression = glint::kBiBitfields;
    dib.masks = {0xff0000, 0xff00, 0xff};
    const std::size_t stride = glint::DibStride(width, 32);
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * shade / 7);
    for (int y = 0; y < std::min(height, 64); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride);
        std::fill_n(row, std::min(width, 64), marker);
    }
    return glint::EncodeBmpFile(dib, rows);
}

// Where the benchmark watches each viewer's preview: inside both boxes, on
// the marker block.
constexpr POINT kWatched = {120, 16};

COLORREF ScreenPixel(HWND window, POINT client) {
    ::ClientToScreen(window, &client);
    HDC screen = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(screen, client.x, client.y);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

COLORREF Colour(std::uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff); }

// Until the watched point shows `colour` and the window has finished the
// paint that drew it (a message sent to it returns only between messages).
bool WaitShown(HWND viewer, COLORREF colour, double limitMs) {
    const auto start = Clock::now();
    while (Ms(Clock::now() - start) < limitMs) {
        if (ScreenPixel(viewer, kWatched) == colour) {
            ::SendMessageW(viewer, WM_NULL, 0, 0);
            return true;
        }
        ::Sleep(0);
    }
    return false;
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

// Milliseconds from selecting entry `index` to its preview on the screen,
// painted in full, showing `colour` where the benchmark watches.
double TimeSelect(const Subject& s, HWND viewer, int index, COLORREF colour) {
    const auto start = Clock::now();
    if (s.floor) {
        ::PostMessageW(s.main, WM_COMMAND, static_cast<WPARAM>(2 + index), 0);
    } else {
        // A key the list answers with a selection, as a user's would.
        ::SendMessageW(ListOf(viewer), WM_KEYDOWN, index ? VK_END : VK_HOME, 0);
        if (::SendMessageW(ListOf(viewer), LB_GETCURSEL, 0, 0) != index) return -1;
    }
    if (!WaitShown(viewer, colour, 10000)) return -1;
    return Ms(Clock::now() - start);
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

constexpr std::uint32_t kMarkers[2] = {0xff0000, 0x0000ff};

// 1 x 16,086,020 in RLE8, about 1 KB: a few rows, then the end-of-bitmap
// code; the rest is skipped, black.
std::vector<std::uint8_t> TallFile() {
    std::vector<std::uint8_t> stream;
    for (int k = 0; k < 200; ++k) stream.insert(stream.end(), {1, 1, 0, 0});
    stream.insert(stream.end(), {0, 1});
    std::vector<std::uint8_t> file =
        glint::MadeUpBmpHeader(1, 16'086'020, 8, glint::kBiRle8, {0, 0xffffff}, stream.size());
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// 9,000,000 x 4 at 1 bpp, black and white columns: 36 megapixels in 4.5 MB.
std::vector<std::uint8_t> StripesFile() {
    constexpr std::size_t kStride = (9'000'000 + 31) / 32 * 4;
    std::vector<std::uint8_t> file =
        glint::MadeUpBmpHeader(9'000'000, 4, 1, glint::kBiRgb, {0, 0xffffff}, 4 * kStride);
    file.resize(file.size() + 4 * kStride, 0x55);
    return file;
}

// Megabytes: the peak working set of a fresh Glint that shows `name`, its
// only file, once the preview is on the screen.
double PeakWorkingSet(const wchar_t* name, const std::vector<std::uint8_t>& bytes, COLORREF shows) {
    e2e::TempDirectory directory;
    WriteBytes(directory.File(name), bytes);
    e2e::Glint glint(directory.path());
    if (!glint.Started()) return -1;
    const Subject subject{glint.pid(), glint.main(), glint::frmPicView_design::kForm.caption, false};
    HWND viewer = nullptr;
    if (TimeOpen(subject, 1, &viewer) < 0) return -1;
    ::SendMessageW(ListOf(viewer), WM_KEYDOWN, VK_HOME, 0);
    if (!WaitShown(viewer, shows, 20000)) return -1;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, glint.pid());
    if (!process) return -1;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const BOOL ok = ::K32GetProcessMemoryInfo(process, &counters, sizeof counters);
    ::CloseHandle(process);
    return ok ? static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0) : -1;
}

// The window's answers to the list's own messages while the stripes load:
// the slowest of them, against the goal of 100 ms.
bool AnswersWhileLoading() {
    e2e::TempDirectory directory;
    WriteBytes(directory.File(L"a.bmp"), Bitmap(640, 480, 5, kMarkers[0]));
    WriteBytes(directory.File(L"stripes.bmp"), StripesFile());
    e2e::Glint glint(directory.path());
    if (!glint.Started()) return false;
    const Subject subject{glint.pid(), glint.main(), glint::frmPicView_design::kForm.caption, false};
    HWND viewer = nullptr;
    if (TimeOpen(subject, 2, &viewer) < 0) return false;
    const HWND list = ListOf(viewer);
    std::vector<double> loads;
    double slowest = 0;
    int answers = 0;
    for (int round = 0; round < 5; ++round) {
        ::SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
        if (!WaitShown(viewer, Colour(kMarkers[0]), 10000)) return false;
        const auto start = Clock::now();
        ::SendMessageW(list, WM_KEYDOWN, VK_END, 0);  // the stripes
        // Until they show: mid grey, 127 or 128 a channel.
        for (;;) {
            const auto asked = Clock::now();
            const LRESULT selected = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
            slowest = std::max(slowest, Ms(Clock::now() - asked));
            ++answers;
            const COLORREF seen = ScreenPixel(viewer, kWatched);
            if (selected == 1 && (seen == RGB(127, 127, 127) || seen == RGB(128, 128, 128))) break;
            if (Ms(Clock::now() - start) > 20000) return false;
            ::Sleep(1);
        }
        loads.push_back(Ms(Clock::now() - start));
    }
    std::printf("loading 9,000,000 x 4 stripes (36 megapixels) to the preview (median of 5): %.1f ms\n",
                Median(loads));
    std::printf("the window's slowest answer meanwhile, of %d: %.2f ms (goal: at most 100)\n", answers, slowest);
    return slowest <= 100;
}

// The main window's answers while the viewer lists 100,000 files: the
// slowest of them, from the command until the list holds every name,
// against the goal of 100 ms.
bool AnswersWhileListing() {
    constexpr int kMany = 100'000;
    e2e::TempDirectory directory;
    // A few at once, each named exactly: every file costs Wine a round trip
    // to its server, and a name looked up regardless of case a read of the
    // whole folder.
    std::vector<std::thread> makers;
    for (int maker = 0; maker < 8; ++maker) {
        makers.emplace_back([&directory, maker] {
            for (int i = maker; i < kMany; i += 8) {
                const std::wstring name = directory.File(L"shot" + std::to_wstring(i) + L".bmp");
                ::CloseHandle(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_POSIX_SEMANTICS,
                                            nullptr));
            }
        });
    }
    for (std::thread& maker : makers) maker.join();
    e2e::Glint glint(directory.path());
    if (!glint.Started()) return false;
    std::vector<double> slowest, filled;
    int answers = 0;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        ::PostMessageW(glint.main(), WM_COMMAND, glint::kMnuToolsPix, 0);
        double worst = 0;
        HWND viewer = nullptr;
        for (;;) {
            const auto asked = Clock::now();
            DWORD_PTR ignored = 0;
            if (!::SendMessageTimeoutW(glint.main(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored)) {
                return false;
            }
            worst = std::max(worst, Ms(Clock::now() - asked));
            ++answers;
            if (!viewer) {
                viewer = bench::FindTopWindow(glint.pid(), glint::frmPicView_design::kForm.caption);
            }
            if (viewer && ::SendMessageW(ListOf(viewer), LB_GETCOUNT, 0, 0) == kMany &&
                Painted(viewer)) {
                break;
            }
            if (Ms(Clock::now() - start) > 60000) return false;
        }
        filled.push_back(Ms(Clock::now() - start));
        slowest.push_back(worst);
        CloseViewer(viewer);
    }
    std::printf("viewer listing 100,000 files, from the command to the list full "
                "(median of 3): %.0f ms\n", Median(filled));
    std::printf("the main window's slowest answer while listing 100,000 files "
                "(median of 3 rounds, %d answers): %.1f ms (goal: at most 100)\n",
                answers, Median(slowest));
    return Median(slowest) <= 100;
}

// Decoding a capture at each display depth in this process, against
// copying its bytes: what a selection costs before any scaling.
void ReportDecoding() {
    struct Depth {
        const char* what;
        std::uint16_t bits;
        std::uint32_t compression;
        std::array<std::uint32_t, 3> masks;
    } const depths[] = {
        {"32 bpp", 32, glint::kBiBitfields, {0xff0000, 0xff00, 0xff}},
        {"24 bpp", 24, glint::kBiRgb, {}},
        {"16 bpp", 16, glint::kBiBitfields, {0xf800, 0x7e0, 0x1f}},
        {"8 bpp", 8, glint::kBiRgb, {}},
    };
    for (const Depth& d : depths) {
        glint::DibDescription dib{640, 480, d.bits, d.compression, d.masks, {}};
        if (d.bits == 8) dib.colourTable.assign(256, 0x123456);
        std::vector<std::uint8_t> rows(glint::DibStride(640, d.bits) * 480);
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 31 + i / 640);
        const std::vector<std::uint8_t> file = glint::EncodeBmpFile(dib, rows);
        std::vector<double> decode, copy;
        for (int run = 0; run < 15; ++run) {
            auto start = Clock::now();
            const glint::BmpDecodeResult result = glint::DecodeBmp(file);
            decode.push_back(result.picture ? Ms(Clock::now() - start) : -1);
            start = Clock::now();
            std::vector<std::uint8_t> copied(file);
            copy.push_back(copied.empty() ? -1 : Ms(Clock::now() - start));
        }
        std::printf("decoding a 640 x 480 capture at %s (median of 15): %.2f ms, copying its bytes %.2f ms "
                    "(goal: at most 100 ms)\n", d.what, Median(decode), Median(copy));
    }
}

// (g): the selection after the chunks file, against the same selection
// after a small file; the quickest of five rounds each.
bool ReportPassingOver() {
    e2e::settings::Write(L"SaveFormat", L"PNG");
    e2e::TempDirectory directory;
    const std::uint8_t lime[3] = {0, 0xff, 0};
    WriteBytes(directory.File(L"a.bmp"), Bitmap(640, 480, 5, kMarkers[0]));
    WriteBytes(directory.File(L"b.png"),
               glint::made_up_png::UniformFile(8, 8, 8, 2, lime, {}, 1'000'000));
    WriteBytes(directory.File(L"c.bmp"), Bitmap(640, 480, 9, kMarkers[1]));
    e2e::Glint glint(directory.path());
    if (!glint.Started()) return false;
    const Subject subject{glint.pid(), glint.main(), glint::frmPicView_design::kForm.caption,
                          false};
    HWND viewer = nullptr;
    if (TimeOpen(subject, 3, &viewer) < 0) return false;
    const HWND list = ListOf(viewer);
    double plain = 1e9, passing = 1e9;
    for (int round = 0; round < 5; ++round) {
        ::SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
        if (!WaitShown(viewer, Colour(kMarkers[0]), 10000)) return false;
        auto start = Clock::now();
        ::SendMessageW(list, WM_KEYDOWN, VK_END, 0);
        if (!WaitShown(viewer, Colour(kMarkers[1]), 10000)) return false;
        plain = std::min(plain, Ms(Clock::now() - start));
        ::SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
        if (!WaitShown(viewer, Colour(kMarkers[0]), 10000)) return false;
        ::SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);  // the chunks
        start = Clock::now();
        ::SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
        if (!WaitShown(viewer, Colour(kMarkers[1]), 10000)) return false;
        passing = std::min(passing, Ms(Clock::now() - start));
    }
    CloseViewer(viewer);
    std::printf(
        "a selection past a PNG of 1,000,000 empty image chunks: %.1f ms, from a small "
        "file %.1f ms; %.1f ms more (goal: at most 100 ms)\n",
        passing, plain, passing - plain);
    return true;
}

// (h): the capture as PNG and as BMP, each scaled into the 96-dpi box.
bool ReportPngAgainstBmp() {
    const std::vector<std::uint8_t> bmp = Bitmap(640, 480, 5, kMarkers[0]);
    const glint::BmpDecodeResult decoded = glint::DecodeBmp(bmp);
    if (!decoded.picture) return false;
    // The capture's pixels as a 24-bit DIB, the program's PNG saving's input.
    glint::DibDescription dib{640, 480, 24, glint::kBiRgb, {}, {}};
    std::vector<std::uint8_t> rows(glint::DibStride(640, 24) * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t p = decoded.picture->pixels[static_cast<std::size_t>(y * 640 + x)];
            std::uint8_t* at = rows.data() +
                               glint::DibStride(640, 24) * static_cast<std::size_t>(479 - y) +
                               static_cast<std::size_t>(x) * 3;
            at[0] = static_cast<std::uint8_t>(p);
            at[1] = static_cast<std::uint8_t>(p >> 8);
            at[2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    const std::optional<glint::PngPixels> pixels = glint::PngPixelsOf(dib, rows);
    if (!pixels) return false;
    const glint::PngEncoding png = glint::EncodePng(*pixels);
    if (png.bytes.empty()) return false;
    std::vector<double> fromPng, fromBmp;
    for (int run = 0; run < 31; ++run) {
        glint::MemorySource pngSource(png.bytes);
        auto start = Clock::now();
        const glint::PngPreview p = glint::LoadPngPreview(pngSource, 318, 238);
        fromPng.push_back(p.problem == glint::PngProblem::None ? Ms(Clock::now() - start) : -1);
        glint::MemorySource source(bmp);
        start = Clock::now();
        const glint::BmpPreview b = glint::LoadBmpPreview(source, 318, 238);
        fromBmp.push_back(b.problem == glint::BmpProblem::None ? Ms(Clock::now() - start) : -1);
        if (p.pixels != b.pixels) return false;
    }
    const double g = Median(fromPng), b = Median(fromBmp);
    std::printf(
        "a 640 x 480 capture into the preview box (median of 31): from its PNG (%zu bytes) "
        "%.2f ms, from its BMP %.2f ms; ratio %.2f (goal: at most 1.5)\n",
        png.bytes.size(), g, b, b > 0 ? g / b : 0.0);
    return true;
}

}  // namespace

// viewer_bench [viewer | selection | listing]: everything, the selection
// alone, or the answers while listing alone.
int main(int argc, char** argv) {
    ::SetProcessDPIAware();
    e2e::settings::Clear();
    const std::wstring dir = e2e::ProgramDirectory();
    bool failed = false;
    const bool selectionOnly = argc > 1 && std::string(argv[1]) == "selection";
    if (argc > 1 && std::string(argv[1]) == "listing") {
        failed = !AnswersWhileListing();
        std::fflush(stdout);
        return failed ? 1 : 0;
    }

    if (!selectionOnly) {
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
        WriteBytes(captures.File(L"a.bmp"), Bitmap(640, 480, 5, kMarkers[0]));
        WriteBytes(captures.File(L"b.bmp"), Bitmap(640, 480, 9, kMarkers[1]));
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
                const int entry = (round + 2) % 2;
                const double t = TimeSelect(subjects[k], viewers[k], entry, Colour(kMarkers[entry]));
                if (round >= 0) times[k].push_back(t);
            }
        }
        Report("selection to 640 x 480 preview on the screen, paint ended", times[0], times[1], 1.5, failed);
    }

    if (selectionOnly) return failed ? 1 : 0;
    const double tallPeak = PeakWorkingSet(L"tall.bmp", TallFile(), Colour(0));
    const double capturePeak = PeakWorkingSet(L"capture.bmp", Bitmap(640, 480, 5, kMarkers[0]),
                                              Colour(kMarkers[0]));
    std::printf("peak working set showing a 1 KB RLE file of 1 x 16,086,020: %.1f MB\n", tallPeak);
    std::printf("peak working set showing a 640 x 480 capture: %.1f MB\n", capturePeak);
    std::printf("peak working set ratio, tall file against capture: %.2f (goal: at most 2.0)%s\n",
                capturePeak > 0 ? tallPeak / capturePeak : 0.0,
                tallPeak > 0 && capturePeak > 0 ? "" : " - not measured");
    failed = failed || tallPeak <= 0 || capturePeak <= 0;

    failed = !AnswersWhileLoading() || failed;
    failed = !AnswersWhileListing() || failed;
    ReportDecoding();

    e2e::settings::Write(L"SaveFormat", L"PNG");
    const std::uint8_t blue16[8] = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    const double capPeak = PeakWorkingSet(
        L"cap.png", glint::made_up_png::UniformFile(8192, 8192, 16, 6, blue16), Colour(0x0000ff));
    std::printf(
        "peak working set showing a PNG of 8192 x 8192 RGBA at 16 bits: %.1f MB; ratio "
        "against a capture %.2f (goal: at most 2.0)%s\n",
        capPeak, capturePeak > 0 ? capPeak / capturePeak : 0.0,
        capPeak > 0 ? "" : " - not measured");
    failed = failed || capPeak <= 0;
    failed = !ReportPassingOver() || failed;
    failed = !ReportPngAgainstBmp() || failed;
    e2e::settings::Clear();
    std::fflush(stdout);
    return failed ? 1 : 0;
}
