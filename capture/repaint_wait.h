// Waiting, bounded, until the screen under the capture rectangle no longer
// shows what the program's own windows left there. Without desktop
// composition (Wine on X, say) the pixels a window uncovers come back only
// when the program underneath repaints and flushes its window surface, which
// it does in its own message loop: on a busy machine that can come after the
// grab, and the capture would hold the program's own title bar.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace glint {

struct RepaintWaitResult {
    double milliseconds = 0;
    int rounds = 0;
    bool boundReached = false;
};

class UncoveredArea {
public:
    // What `window` shows of `capture` on the screen now, before it leaves.
    UncoveredArea(HWND window, const RECT& capture);

    // Once the window has gone: finds the threads with a window under the
    // rectangle (the desktop's included) and sends each one a first message
    // without waiting, so they handle it while this thread goes on. The wait
    // below counts that as its first round.
    void AskUnderneath();

    // Waits until each thread with a window under the rectangle has handled
    // what it was sent before, has no paint pending, and the screen no
    // longer shows the window's old pixels; at most `boundMs`, so a hung
    // program underneath cannot stop the capture.
    RepaintWaitResult WaitForRepaint(DWORD boundMs) const;

    // The same wait, but the screen is not read to see whether the old pixels
    // are gone: `grab` takes the capture once the threads have settled and
    // returns whether it still shows them, and is called again until it does
    // not (or the bound is reached). It is called at least once.
    RepaintWaitResult WaitForRepaint(DWORD boundMs, const std::function<bool()>& grab) const;

    // Whether a grab of the capture rectangle, held in `grabbed` with the
    // rectangle's top-left corner at (0, 0), still shows the window's old
    // pixels. Not on a palette display, whose grab is read through its
    // context's palette and so does not compare with the screen's words.
    bool StillShownIn(HDC grabbed) const;
    // Whether the screen itself still shows them.
    bool StillShownOnScreen() const;

private:
    static bool LooksLike(const std::vector<std::uint32_t>& before,
                          const std::vector<std::uint32_t>& now);

    RECT capture_{};
    RECT area_{};                        // the window's part of the rectangle, in screen pixels
    std::vector<std::uint32_t> before_;  // as the screen reads
    std::vector<std::uint32_t> beforeAsGrabbed_;  // as a grab of it reads
    // A window of each thread underneath, once asked (AskUnderneath).
    std::optional<std::vector<HWND>> asked_;
};

// The bound the Capture command uses: long enough for a program on a busy
// machine to get its turn, short enough that a hung one costs a moment.
inline constexpr DWORD kRepaintWaitBoundMs = 250;

}  // namespace glint
