/*
 * Times captures by polling from another process, then prints the results as tables of medians.
 * TraceCapture presses once and keeps asking the system about the window, the clipboard and the
 * file, stamping each change at the first look that shows it. FloorProgram runs the floor
 * executable, and its TakeSteps turns that program's raw ticks into milliseconds from the press
 * kept in the matching trace, so captures have to be traced before their accounts are taken. A
 * negative step time means not seen, and the tables leave it out instead of averaging it in.
 */
#include "bench/capture_trace.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bench/bench_common.h"
#include "capture/capture_area.h"
#include "tests/e2e/glint_process.h"
#include "tests/support/reference_bmp.h"

namespace bench {

namespace {

// Callback for EnumChildWindows, with `param` pointing at the caller's bool. TRUE goes on to the
// next child; FALSE ends the walk, as one waiting paint settles the answer. The null rectangle
// asks only whether there is an update region, and FALSE keeps the question from erasing anything.
BOOL CALLBACK FindPendingPaint(HWND child, LPARAM param) {
    if (!::GetUpdateRect(child, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
}

// b - a, when both were seen.
double Between(double a, double b) { return a >= 0 && b >= 0 ? b - a : -1; }

// A median with the number of values behind it; with `seen` at 0 the median stays -1 and is not a
// time.
struct Column {
    double median = -1;
    std::size_t seen = 0;
};

// Negative values are dropped before the median: {4, -1, 9, 5} gives 5 with 3 seen. This also
// drops a step whose end was stamped before its start, since Between is then negative.
Column MedianOfSeen(const std::vector<double>& values) {
    std::vector<double> seen;
    for (double v : values) {
        if (v >= 0) seen.push_back(v);
    }
    return Column{seen.empty() ? -1 : Median(seen), seen.size()};
}

// Both forms of a cell are 14 characters wide (8 + 1 + 5), matching the headings in
// PrintOutsideSplit, so columns line up while counts stay below 1000.
void PrintRow(const char* step, const std::vector<Column>& columns) {
    std::printf("  %-72s", step);
    for (const Column& c : columns) {
        if (c.seen == 0) {
            std::printf(" %14s", "-");
        } else {
            std::printf(" %8.2f (%3zu)", c.median, c.seen);
        }
    }
    std::printf("\n");
}

}  // namespace

LONGLONG Ticks() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Meant for a difference of two Ticks() values. The arithmetic is in double, so parts of a
// millisecond survive: at 10,000,000 ticks a second, 25,000 ticks are 2.5 ms.
double TicksToMs(LONGLONG ticks) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// A missing file and an empty one both give 0, so 0 cannot tell them apart.
std::uintmax_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // The high half is widened before the shift, because shifting a 32-bit DWORD by 32 is
    // undefined.
    return (std::uintmax_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

bool IsCompleteBmp(const std::wstring& path) {
    e2e::WaitWhileHeld(path);
    std::ifstream in(path.c_str(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const auto parsed = glint::ParseBmpFile(bytes);
    // The length must match exactly, so both a cut-off file and one with bytes after the pixels
    // fail. For 640 x 480 at 32 bits with pixels at offset 54, that is 54 + 2560 * 480 = 1,228,854
    // bytes.
    return parsed && parsed->dib.width == glint::kCaptureWidth &&
           parsed->dib.height == glint::kCaptureHeight &&
           bytes.size() == parsed->pixelOffset + parsed->stride * glint::kCaptureHeight;
}

bool BackAndPainted(HWND window) {
    // The window's own update region is asked about here because EnumChildWindows reports only its
    // descendants.
    if (::IsIconic(window) || !::IsWindowVisible(window) ||
        ::GetUpdateRect(window, nullptr, FALSE)) {
        return false;
    }
    bool pending = false;
    ::EnumChildWindows(window, FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    return !pending;
}

CaptureTrace TraceCapture(HWND window, const std::function<void()>& press, const std::wstring& file,
                          std::uintmax_t size) {
    CaptureTrace trace;
    // Stamped before the press, so the time `press` takes counts too. Watching starts only when
    // `press` returns; one that waited for the capture to end would hide the steps in between.
    trace.pressed = Ticks();
    press();
    bool left = false;  // seen minimised
    std::size_t taken = 0;
    bool held = false;
    for (;;) {
        // One time serves the whole look, so changes found in the same look get the same stamp.
        const double now = TicksToMs(Ticks() - trace.pressed);
        // What was seen so far is still returned; only `total` stays -1 to mark the capture as
        // unfinished.
        if (now > 10000) return trace;
        // A file already there with this size would count as saved at the first look, so each
        // capture needs a name not used before.
        if (trace.saved < 0 && FileSize(file) == size) trace.saved = now;
        // The clipboard is held by whoever has it open; only the program
        // under test opens it during its capture.
        const bool heldNow = ::GetOpenClipboardWindow() != nullptr;
        // `taken` counts finished holds, and a third hold is ignored because `held` then stays
        // false. That also keeps the index in the freeing branch within the two slots. Two holds
        // with no look between them are recorded as one.
        if (heldNow && !held && taken < trace.clipboardTaken.size()) {
            trace.clipboardTaken[taken] = now;
            held = true;
        } else if (!heldNow && held) {
            trace.clipboardFreed[taken++] = now;
            held = false;
        }
        const bool away = ::IsIconic(window) || !::IsWindowVisible(window);
        // A hidden window counts as away just as a minimised one does. Only the first such look
        // sets the time.
        if (away) {
            if (!left) trace.minimised = now;
            left = true;
        }
        const bool painted = !away && BackAndPainted(window);
        // Needs `left`, or the window still standing there just after the press would pass for one
        // that had come back.
        if (left && painted && trace.back < 0) trace.back = now;
        // A window never seen away must not keep the loop going until the timeout: either the
        // capture left it in place or it went and returned between two looks. With the file
        // complete and the window painted, this look then becomes `back`. Otherwise, saved at 40
        // and back at 55 give a total of 55.
        if (trace.saved >= 0 && painted && (trace.back >= 0 || !left)) {
            if (trace.back < 0) trace.back = now;  // never seen away
            trace.total = std::max(trace.saved, trace.back);
            return trace;
        }
        ::Sleep(0);
    }
}

bool BringToFront(HWND window) {
    // Asked again until it holds: the last capture's window, restored, may
    // take the front back a moment after the ask.
    return e2e::WaitFor(
        [&] {
            // Asks only when another window is in front, then reads the result back from the
            // system on the next line. Waiting for the paints as well keeps leftover repainting
            // out of the next capture's time.
            if (::GetForegroundWindow() != window) ::SetForegroundWindow(window);
            return ::GetForegroundWindow() == window && BackAndPainted(window);
        },
        std::chrono::seconds(5));
}

// The executable comes from the driver's own directory but runs with `directory` as its current
// one, which is where its relative names, the bitmaps and steps.txt, end up.
FloorProgram::FloorProgram(const std::wstring& directory) {
    const std::wstring exe = e2e::ProgramDirectory() + L"\\capture_floor.exe";
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          directory.c_str(), &startup, &info_)) {
        // `hwnd_` stays null here, as it does when the window never turns up, and TakeSteps then
        // returns nothing.
        return;
    }
    e2e::WaitFor(
        [&] { return (hwnd_ = FindTopWindow(info_.dwProcessId, L"Capture Floor")) != nullptr; });
}

FloorProgram::~FloorProgram() {
    if (!info_.hProcess) return;
    if (hwnd_) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    // Without a window no WM_CLOSE was posted, so a floor program still running is ended only
    // after the full five seconds.
    if (::WaitForSingleObject(info_.hProcess, 5000) != WAIT_OBJECT_0) {
        ::TerminateProcess(info_.hProcess, 1);
    }
    ::CloseHandle(info_.hProcess);
    ::CloseHandle(info_.hThread);
}

std::vector<FloorSteps> FloorProgram::TakeSteps(const std::wstring& directory, unsigned command,
                                                const std::vector<CaptureTrace>& traces) {
    std::vector<FloorSteps> steps;
    if (!hwnd_) return steps;
    // Answered once the floor has written them.
    DWORD_PTR answer = 0;
    // Command 4 is sent, not posted, so the call returns after WriteSteps has closed the file. On
    // failure or timeout the lines kept from earlier calls remain.
    if (!::SendMessageTimeoutW(hwnd_, WM_COMMAND, 4, 0, SMTO_ABORTIFHUNG, 10000, &answer)) {
        return steps;
    }
    const std::wstring path = directory + L"\\steps.txt";
    {
        // The enclosing block closes the stream before the file is deleted.
        std::ifstream in(path.c_str());
        // The floor forgets its accounts once it has written them, so the lines are added to those
        // still waiting from earlier calls.
        for (std::string line; std::getline(in, line);) lines_.push_back(line);
    }
    ::DeleteFileW(path.c_str());
    std::vector<std::string> others;
    for (const std::string& line : lines_) {
        std::istringstream fields(line);
        unsigned seen = 0;
        LONGLONG t[9] = {};
        FloorSteps s;
        int reached = 0;
        fields >> seen;
        for (LONGLONG& tick : t) fields >> tick;
        fields >> s.waitMs >> reached;
        // A line that does not parse in full goes neither to the result nor to the lines kept.
        if (!fields) continue;
        if (seen != command) {
            others.push_back(line);
            continue;
        }
        if (steps.size() == traces.size()) continue;
        // Accounts and traces are paired by position alone. Leaving a capture out of `traces`, a
        // warm-up for instance, would measure every later account from the wrong press.
        const LONGLONG pressed = traces[steps.size()].pressed;
        // The order must match the tick columns WriteSteps prints. A tick of 0 marks a step the
        // command skipped and becomes -1.
        double* ends[9] = {&s.entered,     &s.minimised, &s.messages, &s.waited,  &s.grabbed,
                           &s.onClipboard, &s.readBack,  &s.saved,    &s.restored};
        for (std::size_t i = 0; i < 9; ++i) *ends[i] = t[i] ? TicksToMs(t[i] - pressed) : -1;
        s.command = seen;
        s.boundReached = reached != 0;
        steps.push_back(s);
    }
    lines_ = std::move(others);
    return steps;
}

// `names` and `sides` run in parallel: the heading at one position belongs to the traces at the
// same position.
void PrintOutsideSplit(const char* title, const std::vector<const char*>& names,
                       const std::vector<const std::vector<CaptureTrace>*>& sides) {
    std::printf(
        "%s, as seen from outside (median ms, and of how many captures that showed "
        "the step's both ends):\n",
        title);
    std::printf("  %-72s", "");
    for (const char* name : names) std::printf(" %14s", name);
    std::printf("\n");
    struct Row {
        const char* step;
        double (*of)(const CaptureTrace&);
    };
    static const Row rows[] = {
        {"press to the window seen leaving (its minimise begun)",
         [](const CaptureTrace& t) { return t.minimised; }},
        {"to the clipboard taken: rest of minimise, messages, wait, grab",
         [](const CaptureTrace& t) {
             // If the leaving was missed, the step is counted from the press, at 0: minimised at 6
             // and taken at 31 give 25, but with no minimise seen they give 31.
             return Between(t.minimised >= 0 ? t.minimised : 0, t.clipboardTaken[0]);
         }},
        {"the grab on the clipboard (held until let go)",
         [](const CaptureTrace& t) { return Between(t.clipboardTaken[0], t.clipboardFreed[0]); }},
        {"the read-back (grab's clipboard let go to read-back's let go)",
         [](const CaptureTrace& t) { return Between(t.clipboardFreed[0], t.clipboardFreed[1]); }},
        {"read-back to the window seen back and painted (the floor saves first)",
         [](const CaptureTrace& t) {
             // For a window never seen leaving, `back` is only the moment the watching ended, so
             // it is not counted as a return.
             return t.minimised >= 0 ? Between(t.clipboardFreed[1], t.back) : -1.0;
         }},
        {"press to the window back and painted",
         [](const CaptureTrace& t) { return t.minimised >= 0 ? t.back : -1.0; }},
        {"press to the file complete", [](const CaptureTrace& t) { return t.saved; }},
        {"press to both: the capture's time", [](const CaptureTrace& t) { return t.total; }},
    };
    for (const Row& row : rows) {
        std::vector<Column> columns;
        for (const std::vector<CaptureTrace>* side : sides) {
            std::vector<double> values;
            for (const CaptureTrace& t : *side) values.push_back(row.of(t));
            // Each row has its own median over the captures that showed that step, so the rows
            // need not add up to the total.
            columns.push_back(MedianOfSeen(values));
        }
        PrintRow(row.step, columns);
    }
}

void PrintFloorSplit(const char* title, const std::vector<FloorSteps>& steps,
                     const std::vector<CaptureTrace>& traces) {
    std::printf("%s, as the floor program times its own steps (median ms, of how many):\n", title);
    struct Row {
        const char* step;
        double (*of)(const FloorSteps&, const CaptureTrace&);
    };
    // Each step from the end of the one before it that the command takes.
    static const Row rows[] = {
        {"press to the command's start (the message's way to it)",
         [](const FloorSteps& s, const CaptureTrace&) { return s.entered; }},
        {"minimise",
         [](const FloorSteps& s, const CaptureTrace&) { return Between(s.entered, s.minimised); }},
        {"the round of messages",
         [](const FloorSteps& s, const CaptureTrace&) { return Between(s.minimised, s.messages); }},
        {"the wait for the windows underneath",
         [](const FloorSteps& s, const CaptureTrace&) { return Between(s.messages, s.waited); }},
        {"the grab",
         [](const FloorSteps& s, const CaptureTrace&) {
             // The grab starts where the last step taken before it ended: the wait for command 2,
             // the messages for command 1, the command's start for command 3.
             const double before = s.waited >= 0     ? s.waited
                                   : s.messages >= 0 ? s.messages
                                                     : s.entered;
             return Between(before, s.grabbed);
         }},
        {"onto the clipboard",
         [](const FloorSteps& s, const CaptureTrace&) {
             return Between(s.grabbed, s.onClipboard);
         }},
        {"the read-back", [](const FloorSteps& s,
                             const CaptureTrace&) { return Between(s.onClipboard, s.readBack); }},
        {"the save (temporary file, write, flush, rename)",
         [](const FloorSteps& s, const CaptureTrace&) { return Between(s.readBack, s.saved); }},
        {"restore",
         [](const FloorSteps& s, const CaptureTrace&) { return Between(s.saved, s.restored); }},
        {"press to the window seen back and painted, from outside",
         [](const FloorSteps& s, const CaptureTrace& t) {
             // The in-place command never restores the window, so its `back` is left out here.
             return s.restored >= 0 ? t.back : -1.0;
         }},
        {"press to both, seen from outside",
         [](const FloorSteps&, const CaptureTrace& t) { return t.total; }},
    };
    for (const Row& row : rows) {
        std::vector<double> values;
        // Stops at the shorter list, since the floor keeps a limited number of accounts and may
        // have fewer than there are traces.
        for (std::size_t i = 0; i < steps.size() && i < traces.size(); ++i) {
            values.push_back(row.of(steps[i], traces[i]));
        }
        PrintRow(row.step, {MedianOfSeen(values)});
    }
}

}  // namespace bench
