// The program's own steps of a button capture, seen from outside it: the
// driver attaches to it as a debugger (tests/e2e/breakpoint_watch) with
// breakpoints at the system calls that open and close each step, and notes
// when each is reached. Each stop costs time of its own, so these captures
// are not the timed ones; the stops per capture and what they cost, against
// the timed captures, are printed with them.
#include <windows.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

#include "bench/bench_common.h"
#include "bench/capture_trace.h"
#include "tests/e2e/breakpoint_watch.h"
#include "tests/e2e/glint_process.h"

namespace bench {

namespace {

enum Call : std::size_t {
    kTransitions,
    kShowWindow,
    kAskUnderneath,
    kRound,
    kOpenClipboard,
    kCloseClipboard
};

struct Hit {
    std::size_t call;
    LONGLONG at;  // ticks
};

// The calls that end the steps, in the order a capture makes them: the
// window's animations switched off as it starts to leave, the minimise asked,
// the first message to the windows underneath, the wait's first round (after
// the program's own messages), the grab's clipboard opened and closed, the
// read-back's closed, the restore asked. The window is seen back and painted
// while the restore's call still runs: its return, when the animations are
// switched on again, is told apart.
constexpr Call kEnds[] = {kTransitions,   kShowWindow,     kAskUnderneath,  kRound,
                          kOpenClipboard, kCloseClipboard, kCloseClipboard, kShowWindow};
constexpr std::size_t kSteps = std::size(kEnds) + 1;  // the last ends seen back and painted

// Each step of one capture: its milliseconds, and how many stops fell in it
// (a stop's cost falls after its hit, in the step its call begins); -1 where
// a call was not found.
struct ProgramSteps {
    std::array<double, kSteps> ms{};
    std::array<double, kSteps> stops{};
    double restoreCall = -1;  // the restore asked to its call returned
    std::size_t hits = 0;
};

ProgramSteps StepsOf(const std::vector<Hit>& hits, std::size_t begin, std::size_t end,
                     const CaptureTrace& trace) {
    ProgramSteps s;
    s.ms.fill(-1);
    s.stops.fill(-1);
    s.hits = end - begin;
    double before = 0;  // the press
    std::size_t from = begin;
    bool first = true;
    auto msOf = [&](std::size_t i) { return TicksToMs(hits[i].at - trace.pressed); };
    for (std::size_t step = 0; step < kSteps; ++step) {
        std::size_t i = end;
        double at = trace.back;
        if (step < std::size(kEnds)) {
            // Past the last end found: two ends may be the same call.
            i = from + (first ? 0 : 1);
            while (i < end && hits[i].call != kEnds[step]) ++i;
            at = i < end ? msOf(i) : -1.0;
        } else {
            // The last step ends where the window is seen back, before the
            // restore's call returns.
            while (i > from && msOf(i - 1) >= at) --i;
        }
        if (before >= 0 && at >= 0) {
            s.ms[step] = at - before;
            s.stops[step] = static_cast<double>(i - from);
        }
        if (at < 0) return s;
        before = at;
        if (step + 1 < kSteps) from = i;
        first = false;
    }
    // Every end found: `from` is the restore's hit.
    std::size_t i = from + 1;
    while (i < end && hits[i].call != kTransitions) ++i;
    if (i < end) s.restoreCall = msOf(i) - msOf(from);
    return s;
}

double MedianOfSeen(const std::vector<double>& values, std::size_t& seen) {
    std::vector<double> kept;
    for (double v : values) {
        if (v >= 0) kept.push_back(v);
    }
    seen = kept.size();
    return kept.empty() ? -1 : Median(kept);
}

}  // namespace

void PrintProgramSteps(DWORD processId, HWND window, const std::function<void()>& press,
                       const std::function<std::wstring()>& nextFile, std::uintmax_t size,
                       int rounds, double timedMedian) {
    e2e::CallLog<Hit> log(processId,
                          {{L"dwmapi.dll", "DwmSetWindowAttribute"},
                           {L"user32.dll", "ShowWindow"},
                           {L"user32.dll", "SendNotifyMessageW"},
                           {L"user32.dll", "SendMessageTimeoutW"},
                           {L"user32.dll", "OpenClipboard"},
                           {L"user32.dll", "CloseClipboard"}},
                          [](HANDLE, std::size_t call, const e2e::BreakpointWatch::Arguments&) {
                              return std::optional<Hit>(Hit{call, Ticks()});
                          });
    if (!log.watch().Watching()) {
        std::printf("Glint's own steps: not measured, the breakpoints could not be set: %s\n",
                    log.watch().problem().c_str());
        return;
    }
    std::vector<CaptureTrace> traces;
    for (int round = 0; round < rounds; ++round) {
        static_cast<void>(BringToFront(window));
        traces.push_back(TraceCapture(window, press, nextFile(), size));
    }
    const std::vector<Hit> hits = log.Calls();
    std::vector<ProgramSteps> steps;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < traces.size(); ++i) {
        while (begin < hits.size() && hits[begin].at < traces[i].pressed) ++begin;
        const LONGLONG until =
            i + 1 < traces.size() ? traces[i + 1].pressed : std::numeric_limits<LONGLONG>::max();
        std::size_t end = begin;
        while (end < hits.size() && hits[end].at < until) ++end;
        steps.push_back(StepsOf(hits, begin, end, traces[i]));
        begin = end;
    }

    std::vector<double> totals, hitCounts;
    for (const CaptureTrace& t : traces) totals.push_back(t.total);
    for (const ProgramSteps& s : steps) hitCounts.push_back(static_cast<double>(s.hits));
    const double watched = Median(totals);
    const double stops = Median(hitCounts);
    const double perStop = stops > 0 ? (watched - timedMedian) / stops : 0.0;
    std::printf(
        "Glint's own steps of a button capture, by breakpoints at its system calls (%d captures, "
        "%.0f stops each, taking %.1f ms against %.1f ms unwatched: about %.2f ms a stop):\n",
        rounds, stops, watched, timedMedian, perStop);
    std::printf("  %-72s %14s %6s %10s\n", "", "median (of)", "stops", "less them");
    static const char* const names[kSteps] = {
        "press to the window's leaving begun (the click, preparation, its pixels)",
        "the window's animations switched off, to the minimise asked",
        "the minimise, and the windows underneath found",
        "their first message sent, and the program's own messages run",
        "the wait, the grab and its check",
        "onto the clipboard",
        "the read-back",
        "the picture handed to the save and the thumbnail",
        "the restore asked, to seen back and painted",
    };
    for (std::size_t step = 0; step < kSteps; ++step) {
        std::vector<double> ms, inIt;
        for (const ProgramSteps& s : steps) {
            ms.push_back(s.ms[step]);
            inIt.push_back(s.stops[step]);
        }
        std::size_t seen = 0, counted = 0;
        const double median = MedianOfSeen(ms, seen);
        const double stopsIn = MedianOfSeen(inIt, counted);
        if (seen == 0) {
            std::printf("  %-72s %14s\n", names[step], "-");
            continue;
        }
        std::printf("  %-72s %8.2f (%3zu) %6.0f %10.2f\n", names[step], median, seen, stopsIn,
                    median - stopsIn * perStop);
    }
    std::vector<double> restoreCalls, saved;
    for (const ProgramSteps& s : steps) restoreCalls.push_back(s.restoreCall);
    std::size_t seen = 0;
    const double restoreCall = MedianOfSeen(restoreCalls, seen);
    std::printf("  %-72s %8.2f (%3zu) %6d %10.2f\n",
                "the restore's call, asked to returned (seen back while it runs)", restoreCall,
                seen, 1, restoreCall - perStop);
    for (const CaptureTrace& t : traces) saved.push_back(t.saved);
    std::printf("  %-72s %8.2f\n", "press to the file complete", Median(saved));
}

}  // namespace bench
