// The main window off the screen for the time of a capture, and back.
#pragma once

#include <windows.h>

namespace glint {

// Whether any of `window` shows on the screen within `area`: the part of it
// there that no window above it in the Z-order covers. A window that lets
// what lies under it show through (layered, transparent) covers nothing.
bool ShowsWithin(HWND window, const RECT& area);

// Takes the main window off the screen and brings it back when it goes, on
// every path out of a capture. For the button it is minimised and restored,
// active again. For the hotkey it is moved past the edge of every monitor
// and back, keeping its place in the Z-order under the game, which keeps
// the front and the keyboard: hidden and shown again, Wine would put it back
// on top of the game, and restored from minimised, make it the foreground
// window.
class OffScreen {
public:
    OffScreen(HWND window, bool keepFront);
    ~OffScreen();
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

private:
    HWND window_;
    bool keepFront_;
    HWND front_;
    RECT place_{};  // where it was, when it was moved away
    bool moved_ = false;
};

}  // namespace glint
