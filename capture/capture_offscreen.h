// The main window off the screen for the time of a capture, and back.
#pragma once

#include <windows.h>

namespace glint {

// Takes the main window off the screen and brings it back when it goes, on
// every path out of a capture. Brought back by the button, it is active
// again; by the hotkey, the window that was in front stays there with the
// keyboard, and the main window goes back to its place in the Z-order, under
// the windows that were over it.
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
    // The nearest window over the main window that is not topmost: the
    // main window goes back right under it.
    HWND above_ = nullptr;
    bool hidden_ = false;
};

}  // namespace glint
