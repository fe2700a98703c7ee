// bench_driver capture: a capture's latency, the program against the floor
// program (capture_floor.cpp) in the same Wine session, round by round.
//   The Capture button against the fair floor, which does only what a
//   capture must do, and against the floor with the program's own wait for
//   the windows underneath.
//   The capture hotkey with nothing of the program's over the rectangle
//   against the hotkey floor: the same grab, clipboard, read-back and save
//   with no window leaving the screen, started by a hotkey of its own.
//   Then the wait alone, at rest and with every CPU busy.
// For each, where the time goes: the same events of both programs seen from
// outside, and the floor's own steps.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "bench/capture_trace.h"
#include "capture/capture_area.h"
#include "capture/repaint_wait.h"
#include "tests/e2e/glint_process.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 30;
constexpr unsigned kFloorPlain = 1;
constexpr unsigned kFloorWaiting = 2;
constexpr unsigned kFloorInPlace = 3;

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
        Front();
    }
    ~GameStandIn() { ::DestroyWindow(hwnd_); }
    GameStandIn(const GameStandIn&) = delete;
    GameStandIn& operator=(const GameStandIn&) = delete;
    void Front() const {
        ::SetForegroundWindow(hwnd_);
        e2e::WaitFor([&] { return ::GetForegroundWindow() == hwnd_; }, 5s);
    }

private:
    HWND hwnd_ = nullptr;
};

std::vector<double> Totals(const std::vector<CaptureTrace>& traces) {
    std::vector<double> totals;
    for (const CaptureTrace& t : traces) totals.push_back(t.total);
    return totals;
}

bool AnyUnfinished(const std::vector<CaptureTrace>& traces) {
    return std::any_of(traces.begin(), traces.end(),
                       [](const CaptureTrace& t) { return t.total < 0; });
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

// In front with the keyboard, on the screen and painted.
void MoveTo(HWND window, int x, int y) {
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    e2e::WaitFor([&] { return BackAndPainted(window); });
}

}  // namespace

int CaptureBench() {
    e2e::settings::Clear();
    e2e::TempDirectory work;
    e2e::Glint glint(work.path());
    if (!glint.Started()) return 1;
    ::SendMessageW(glint.PrefixBox(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"bench"));

    FloorProgram floor(work.path());
    if (!floor.hwnd()) return 1;
    int floorNext = 0;  // the floor's next file, whichever command takes it
    auto floorFile = [&] { return work.File(L"floor" + std::to_wstring(floorNext++) + L".bmp"); };
    auto glintFile = [&](int n) { return work.File(L"bench" + std::to_wstring(n) + L".bmp"); };
    auto click = [&] { ::PostMessageW(glint.CaptureButton(), BM_CLICK, 0, 0); };
    // The floor's buttons are pressed as the program's is.
    auto command = [&](unsigned id) {
        return [&floor, id] {
            ::PostMessageW(::GetDlgItem(floor.hwnd(), static_cast<int>(id)), BM_CLICK, 0, 0);
        };
    };

    // Glint's first capture tells the file size at this display's depth.
    TraceCapture(glint.main(), click, glintFile(0), 0);
    e2e::WaitFor([&] { return IsCompleteBmp(glintFile(0)); });
    const std::uintmax_t glintSize = FileSize(glintFile(0));
    const std::uintmax_t floorSize = 54 + glint::kCaptureWidth * glint::kCaptureHeight * 4;
    TraceCapture(floor.hwnd(), command(kFloorPlain), floorFile(), floorSize);
    TraceCapture(floor.hwnd(), command(kFloorWaiting), floorFile(), floorSize);
    floor.TakeSteps(work.path(), kFloorPlain, {});  // not timed: forgotten
    floor.TakeSteps(work.path(), kFloorWaiting, {});

    // The button: the three in turn, round by round, each window in front
    // when its button is pressed, as a click would leave it.
    // A window another one covers in the rectangle is timed otherwise: the
    // program's wait then runs to its bound, as the screen there does not
    // change when the window leaves. Such presses are counted.
    std::vector<CaptureTrace> ours, plain, waiting;
    int notInFront = 0;
    for (int round = 1; round <= kRounds; ++round) {
        notInFront += !BringToFront(glint.main());
        ours.push_back(TraceCapture(glint.main(), click, glintFile(round), glintSize));
        notInFront += !BringToFront(floor.hwnd());
        plain.push_back(TraceCapture(floor.hwnd(), command(kFloorPlain), floorFile(), floorSize));
        notInFront += !BringToFront(floor.hwnd());
        waiting.push_back(
            TraceCapture(floor.hwnd(), command(kFloorWaiting), floorFile(), floorSize));
    }
    const std::vector<FloorSteps> plainSteps = floor.TakeSteps(work.path(), kFloorPlain, plain);
    const std::vector<FloorSteps> waitingSteps =
        floor.TakeSteps(work.path(), kFloorWaiting, waiting);

    int nextGlint = kRounds + 1;  // Glint's counter goes on
    // The hotkey with nothing of either program over the rectangle: both
    // windows beside it, another program's window in front with the keyboard.
    const HWND floorWindow = floor.hwnd();
    RECT floorPlace{}, glintPlace{};
    ::GetWindowRect(floorWindow, &floorPlace);
    ::GetWindowRect(glint.main(), &glintPlace);
    MoveTo(glint.main(), 700, 560);
    MoveTo(floorWindow, 380, 600);
    std::vector<CaptureTrace> hotkey, inPlace;
    {
        const GameStandIn game;
        for (int round = 0; round < kRounds; ++round) {
            game.Front();
            hotkey.push_back(TraceCapture(
                glint.main(),
                [] {
                    e2e::PressKeys({VK_CONTROL, VK_SHIFT, VK_F12});
                },
                glintFile(nextGlint++), glintSize));
            game.Front();
            inPlace.push_back(TraceCapture(
                floorWindow,
                [] {
                    e2e::PressKeys({VK_CONTROL, VK_SHIFT, VK_F11});
                },
                floorFile(), floorSize));
        }
    }
    const std::vector<FloorSteps> inPlaceSteps =
        floor.TakeSteps(work.path(), kFloorInPlace, inPlace);
    MoveTo(floorWindow, floorPlace.left, floorPlace.top);
    MoveTo(glint.main(), glintPlace.left, glintPlace.top);

    if (notInFront) {
        std::printf("note: %d of the button's presses came with the window not in front\n",
                    notInFront);
    }
    const bool failed = AnyUnfinished(ours) || AnyUnfinished(plain) || AnyUnfinished(waiting);
    const double g = Median(Totals(ours)), f = Median(Totals(plain)), w = Median(Totals(waiting));
    std::printf(
        "capture, press to file on disk and window back and painted (median of %d): "
        "Glint %.1f ms, fair floor %.1f ms, floor with the program's wait %.1f ms (all "
        "save durably: temporary file, flush, rename)\n",
        kRounds, g, f, w);
    std::printf(
        "capture ratio against the fair floor: %.2f (goal: at most 1.15, the restore and "
        "Glint's wait for the windows underneath included); against the floor with the "
        "program's wait: %.2f%s\n",
        Ratio(g, f), Ratio(g, w), failed ? " - some captures did not finish" : "");
    const bool hotkeyFailed = AnyUnfinished(hotkey) || AnyUnfinished(inPlace);
    const double h = Median(Totals(hotkey)), hf = Median(Totals(inPlace));
    std::printf(
        "hotkey capture with nothing over the rectangle, press to file on disk and "
        "window painted (median of %d): Glint %.1f ms, hotkey floor %.1f ms\n",
        kRounds, h, hf);
    std::printf("hotkey capture ratio against the hotkey floor: %.2f (goal: at most 1.10)%s\n",
                Ratio(h, hf), hotkeyFailed ? " - some captures did not finish" : "");

    PrintOutsideSplit("button capture", {"Glint", "fair floor", "floor+wait"},
                      {&ours, &plain, &waiting});
    PrintFloorSplit("fair floor", plainSteps, plain);
    PrintFloorSplit("floor with the program's wait", waitingSteps, waiting);
    PrintOutsideSplit("hotkey capture", {"Glint", "hotkey floor"}, {&hotkey, &inPlace});
    PrintFloorSplit("hotkey floor", inPlaceSteps, inPlace);

    // Where Glint's time goes, by breakpoints; not among the timed captures.
    PrintProgramSteps(
        glint.pid(), glint.main(), click, [&] { return glintFile(nextGlint++); }, glintSize,
        kRounds, g);
    e2e::settings::Clear();

    // The wait alone, timed by the floor program running the program's own
    // wait: at rest, then with twice as many busy threads as cores.
    auto waits = [&](const char* when) {
        std::vector<CaptureTrace> traces;
        for (int round = 0; round < kRounds; ++round) {
            static_cast<void>(BringToFront(floorWindow));
            traces.push_back(
                TraceCapture(floorWindow, command(kFloorWaiting), floorFile(), floorSize));
        }
        std::vector<double> times;
        int bounded = 0;
        for (const FloorSteps& s : floor.TakeSteps(work.path(), kFloorWaiting, traces)) {
            times.push_back(s.waitMs);
            bounded += s.boundReached;
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "repaint wait %s (%zu captures): median %.2f ms, slowest %.2f ms, %d reached "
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

}  // namespace bench
