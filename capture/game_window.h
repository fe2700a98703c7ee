// The game's window, for captures of its client area: which window it is,
// and where its client area lies on the monitors in physical pixels.
#pragma once

#include <windows.h>

#include "capture/capture_area.h"
#include "capture/capture_problem.h"
#include "capture/game_choice.h"

namespace glint {

// Follows which top-level window of another program was in front last, so
// the Capture button, pressed in this program's window, knows the game's.
// Wine 8 may deliver no foreground events; the Z-order stands in then.
class ForegroundFollower {
public:
    ForegroundFollower();
    ~ForegroundFollower();
    ForegroundFollower(const ForegroundFollower&) = delete;
    ForegroundFollower& operator=(const ForegroundFollower&) = delete;

    // The last window that could be the game to be in front before `ours`
    // (the main window): the one in front now if it could be, else the last
    // such one the foreground events named, else the first such one below
    // `ours` in the Z-order (or, with none below, the nearest above, or a
    // minimised one). Null when there is none; it may have closed or been
    // minimised since.
    HWND LastInFront(HWND ours) const;

private:
    static void CALLBACK OnForeground(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object,
                                      LONG child, DWORD thread, DWORD time);
    HWINEVENTHOOK hook_ = nullptr;
    static HWND last_;
};

// A window a player could be playing in (capture/game_choice.h): never the
// shell's, nor one of any copy of this program, nor a tool window, nor one
// hidden, cloaked, zero-sized or minimised.
GameVerdict JudgeWindow(HWND hwnd);
bool IsThisProgramsWindow(HWND hwnd);

struct GameWindowArea {
    CaptureStep problem = CaptureStep::None;  // None: `area` holds it
    CaptureArea area;
};

// The part of `game`'s client area that lies on the monitors, in physical
// pixels, for a thread that is per-monitor DPI aware; or why there is none.
GameWindowArea GameWindowClientArea(HWND game);

}  // namespace glint
