#include "capture/capture_offscreen.h"

#include "platform/dwm.h"

namespace glint {

namespace {

// The window the main window lies right under, skipping topmost ones: put
// after a topmost window, it would turn topmost itself. Null when it is the
// first of the windows that are not topmost.
HWND NearestAbove(HWND window) {
    for (HWND above = ::GetWindow(window, GW_HWNDPREV); above;
         above = ::GetWindow(above, GW_HWNDPREV)) {
        if (!(::GetWindowLongW(above, GWL_EXSTYLE) & WS_EX_TOPMOST)) return above;
    }
    return nullptr;
}

}  // namespace

OffScreen::OffScreen(HWND window, bool keepFront)
    : window_(window), keepFront_(keepFront), front_(keepFront ? ::GetForegroundWindow() : nullptr) {
    // With desktop composition, minimising animates; with the animation off
    // the window is gone from the screen as soon as ShowWindow returns.
    dwm::SetTransitionsDisabled(window_, true);
    if (!keepFront) {
        ::ShowWindow(window_, SW_MINIMIZE);
    } else if (::IsWindowVisible(window_) && !::IsIconic(window_)) {
        // Under Wine a window restored from minimised becomes the foreground
        // window even with SW_SHOWNOACTIVATE; hidden, and shown again without
        // activation, it never takes it.
        above_ = NearestAbove(window_);
        ::ShowWindow(window_, SW_HIDE);
        hidden_ = true;
    }
}

OffScreen::~OffScreen() {
    if (!keepFront_) {
        ::ShowWindow(window_, SW_RESTORE);
    } else if (hidden_) {
        // Shown and put back in one step, so it never covers the game: a
        // window shown again otherwise comes back on top.
        HWND after = HWND_TOP;
        if (above_ && ::IsWindow(above_)) {
            after = above_;
        } else if (front_ && ::IsWindow(front_)) {
            after = front_;
        }
        ::SetWindowPos(window_, after, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        if (front_ && ::IsWindow(front_) && ::GetForegroundWindow() != front_) {
            ::SetForegroundWindow(front_);
        }
    }
    dwm::SetTransitionsDisabled(window_, false);
}

}  // namespace glint
