// What the capture benchmarks see of a capture from outside the program that
// takes it: the press, then each change another program can see (the window
// minimised, the clipboard taken and let go, the window restored and
// painted, the file complete), each when this driver first saw it. Both the
// program and the floor program are watched the same way; the floor also
// tells its own steps (capture_floor.cpp, command 4).
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Performance counter ticks, shared by every process of the session.
LONGLONG Ticks();
double TicksToMs(LONGLONG ticks);

std::uintmax_t FileSize(const std::wstring& path);

// Whether the file is a complete .bmp of the capture rectangle: its headers
// check out against its length. Read once the save's rename no longer holds it.
bool IsCompleteBmp(const std::wstring& path);

// The window is on the screen in its normal state with nothing of it, its
// child windows included, waiting for a paint.
bool BackAndPainted(HWND window);

// Milliseconds from the press; -1 for what was not seen (a clipboard held
// for less than one look of the driver's, say).
struct CaptureTrace {
    LONGLONG pressed = 0;  // ticks
    double minimised = -1;
    std::array<double, 2> clipboardTaken{-1, -1};  // the grab's, then the read-back's
    std::array<double, 2> clipboardFreed{-1, -1};
    double back = -1;   // first seen back and painted (at the end when it never left)
    double saved = -1;  // the file complete under its name
    double total = -1;  // what the user waits for: the later of back and saved
};

// Presses (`press`) and watches `window` until `file` has `size` bytes and
// the window is back and painted: what the user waits for before the next
// capture. The window is back at its first paint after it left: Wine paints
// a restored window once more a moment later, which a program that saves
// before it restores has finished before and one that saves on a thread of
// its own would otherwise be timed to. `total` stays -1 when that did not
// come within 10 s.
CaptureTrace TraceCapture(HWND window, const std::function<void()>& press, const std::wstring& file,
                          std::uintmax_t size);

// In front with the keyboard, on the screen and painted; false when it
// could not be had within 5 s.
bool BringToFront(HWND window);

// The floor program's own account of one capture (see capture_floor.cpp), in
// milliseconds from the driver's press; -1 for a step its command leaves out.
struct FloorSteps {
    unsigned command = 0;
    double entered = -1, minimised = -1, messages = -1, waited = -1, grabbed = -1, onClipboard = -1,
           readBack = -1, saved = -1, restored = -1;
    double waitMs = 0;
    bool boundReached = false;
};

// The floor program, running in `directory` until the object goes.
class FloorProgram {
public:
    explicit FloorProgram(const std::wstring& directory);
    ~FloorProgram();
    FloorProgram(const FloorProgram&) = delete;
    FloorProgram& operator=(const FloorProgram&) = delete;
    HWND hwnd() const { return hwnd_; }
    HANDLE process() const { return info_.hProcess; }

    // Its accounts of the captures by `command` not taken yet, in order, and
    // forgets them; `traces` holds the driver's view of the same captures,
    // for their presses (an account beyond them is dropped). Accounts of
    // other commands wait for their own call.
    std::vector<FloorSteps> TakeSteps(const std::wstring& directory, unsigned command,
                                      const std::vector<CaptureTrace>& traces);

private:
    PROCESS_INFORMATION info_{};
    HWND hwnd_ = nullptr;
    std::vector<std::string> lines_;  // accounts written, not taken yet
};

// Prints where the time of each capture went, by the events seen from
// outside, as medians over the captures that showed both ends of a step,
// side by side for each program; `steps`, when there are any, adds the floor
// program's own account.
void PrintOutsideSplit(const char* title, const std::vector<const char*>& names,
                       const std::vector<const std::vector<CaptureTrace>*>& sides);
void PrintFloorSplit(const char* title, const std::vector<FloorSteps>& steps,
                     const std::vector<CaptureTrace>& traces);

// Takes `rounds` more button captures (`press`, into the files `nextFile`
// names) with breakpoints in the program at the calls that end its steps,
// and prints where their time went; `timedMedian` is the same capture's
// median without them, for what the breakpoints cost (program_steps.cpp).
void PrintProgramSteps(DWORD processId, HWND window, const std::function<void()>& press,
                       const std::function<std::wstring()>& nextFile, std::uintmax_t size,
                       int rounds, double timedMedian);

}  // namespace bench
