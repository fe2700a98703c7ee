/*
 * Tells whether a window can be seen in an area of the screen, and keeps the main window out of
 * the picture while an OffScreen object lives. The constructor records what the destructor needs
 * to put things back.
 */
#include "capture/capture_offscreen.h"

#include "platform/dwm.h"
#include "platform/handles.h"

namespace glint {

namespace {

constexpr UINT kMoveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

}  // namespace

bool ShowsWithin(HWND window, const RECT& area) {
    RECT frame{};
    RECT overlap{};
    if (!::IsWindowVisible(window) || ::IsIconic(window) || !::GetWindowRect(window, &frame) ||
        !::IntersectRect(&overlap, &frame, &area)) {
        return false;
    }
    unique_hrgn shown(::CreateRectRgnIndirect(&overlap));
    // Without a region the covering windows cannot be subtracted, so the window is reported as
    // showing.
    if (!shown) return true;
    for (HWND above = ::GetWindow(window, GW_HWNDPREV); above;
         above = ::GetWindow(above, GW_HWNDPREV)) {
        if (!::IsWindowVisible(above) || ::IsIconic(above)) continue;
        if (::GetWindowLongW(above, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) continue;
        RECT r{};
        if (!::GetWindowRect(above, &r)) continue;
        const unique_hrgn cover(::CreateRectRgnIndirect(&r));
        // Each window above is cut out of what is left; once nothing remains, the rest of the
        // Z-order need not be walked.
        if (cover && ::CombineRgn(shown.get(), shown.get(), cover.get(), RGN_DIFF) == NULLREGION) {
            return false;
        }
    }
    RECT left{};
    return ::GetRgnBox(shown.get(), &left) != NULLREGION;
}

OffScreen::OffScreen(HWND window, bool keepFront)
    : window_(window),
      keepFront_(keepFront),
      front_(keepFront ? ::GetForegroundWindow() : nullptr) {
    // With desktop composition, minimising animates; with the animation off
    // the window is gone from the screen as soon as ShowWindow returns.
    dwm::SetTransitionsDisabled(window_, true);
    if (!keepFront_) {
        ::ShowWindow(window_, SW_MINIMIZE);
    } else if (::IsWindowVisible(window_) && !::IsIconic(window_) &&
               ::GetWindowRect(window_, &place_)) {
        // Right of the whole virtual screen, every monitor included.
        const int beyond =
            ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN) + 64;
        // Monitors spanning -1920 to 1920 give x = 1984. The destructor moves the window back only
        // if this call worked.
        moved_ = ::SetWindowPos(window_, nullptr, beyond, place_.top, 0, 0, kMoveOnly) != FALSE;
    }
}

OffScreen::~OffScreen() {
    if (!keepFront_) {
        ::ShowWindow(window_, SW_RESTORE);
    } else if (moved_) {
        ::SetWindowPos(window_, nullptr, place_.left, place_.top, 0, 0, kMoveOnly);
        // The window that was in front may have closed meanwhile, and if it still has the front
        // nothing needs to be done.
        if (front_ && ::IsWindow(front_) && ::GetForegroundWindow() != front_) {
            ::SetForegroundWindow(front_);
        }
    }
    // Comes last, so that the restore above is not animated either.
    dwm::SetTransitionsDisabled(window_, false);
}

}  // namespace glint
