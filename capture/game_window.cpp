#include "capture/game_window.h"

#include <vector>

namespace glint {

namespace {

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    return hwnd && ::GetWindowThreadProcessId(hwnd, &pid) ? pid : 0;
}

// Another program's window that is not a tool window (a tooltip, a floating
// palette): a window the user may have been playing in. It may be minimised
// since; the capture then says so.
bool CouldBeTheGame(HWND hwnd) {
    return IsOtherProgramsWindow(hwnd) && !(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

struct ZOrderSearch {
    HWND ours;
    bool passedOurs = false;
    HWND nearestAbove = nullptr;
    HWND firstBelow = nullptr;
};

// EnumWindows goes from the top of the Z-order down.
BOOL CALLBACK FindNeighbours(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<ZOrderSearch*>(param);
    if (hwnd == search.ours) {
        search.passedOurs = true;
        return TRUE;
    }
    if (!CouldBeTheGame(hwnd)) return TRUE;
    if (!search.passedOurs) {
        search.nearestAbove = hwnd;
        return TRUE;
    }
    search.firstBelow = hwnd;
    return FALSE;
}

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM param) {
    reinterpret_cast<std::vector<ScreenRect>*>(param)->push_back(
        ScreenRect{rect->left, rect->top, rect->right, rect->bottom});
    return TRUE;
}

}  // namespace

HWND ForegroundFollower::last_ = nullptr;

ForegroundFollower::ForegroundFollower() {
    hook_ = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                              &ForegroundFollower::OnForeground, 0, 0, WINEVENT_OUTOFCONTEXT);
}

ForegroundFollower::~ForegroundFollower() {
    if (hook_) ::UnhookWinEvent(hook_);
    last_ = nullptr;
}

void CALLBACK ForegroundFollower::OnForeground(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object,
                                               LONG child, DWORD, DWORD) {
    if (object != OBJID_WINDOW || child != CHILDID_SELF) return;
    // This program's own windows coming to the front leave the last one there.
    if (IsOtherProgramsWindow(hwnd)) last_ = hwnd;
}

HWND ForegroundFollower::LastInFront(HWND ours) const {
    const HWND front = ::GetForegroundWindow();
    if (CouldBeTheGame(front) && !::IsIconic(front)) return front;
    if (last_) return last_;
    // Activated, a window goes to the top, so the one in front before lies
    // right under it. Wine may activate a window without raising it; with
    // nothing of another program below, the game is the nearest one above.
    ZOrderSearch search{ours};
    ::EnumWindows(FindNeighbours, reinterpret_cast<LPARAM>(&search));
    return search.firstBelow ? search.firstBelow : search.nearestAbove;
}

bool IsThisProgramsWindow(HWND hwnd) { return hwnd && ProcessOf(hwnd) == ::GetCurrentProcessId(); }

bool IsOtherProgramsWindow(HWND hwnd) {
    if (!hwnd || !::IsWindow(hwnd) || !::IsWindowVisible(hwnd)) return false;
    if (hwnd == ::GetDesktopWindow() || hwnd == ::GetShellWindow()) return false;
    const DWORD pid = ProcessOf(hwnd);
    return pid && pid != ::GetCurrentProcessId();
}

GameWindowArea GameWindowClientArea(HWND game) {
    GameWindowArea result;
    if (!game) {
        result.problem = CaptureStep::NoGameWindow;
        return result;
    }
    if (!::IsWindow(game) || !::IsWindowVisible(game)) {
        result.problem = CaptureStep::GameWindowGone;
        return result;
    }
    if (IsThisProgramsWindow(game)) {
        result.problem = CaptureStep::GameWindowOurs;
        return result;
    }
    if (game == ::GetDesktopWindow() || game == ::GetShellWindow()) {
        result.problem = CaptureStep::NoGameWindow;
        return result;
    }
    if (::IsIconic(game)) {
        result.problem = CaptureStep::GameWindowMinimised;
        return result;
    }
    // The client area alone: no title bar, no frame, no invisible borders.
    RECT client{};
    POINT origin{0, 0};
    if (!::GetClientRect(game, &client) || !::ClientToScreen(game, &origin)) {
        result.problem = CaptureStep::GameWindowGone;
        return result;
    }
    const ScreenRect onScreen{origin.x, origin.y, origin.x + client.right,
                              origin.y + client.bottom};
    std::vector<ScreenRect> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    const auto kept = ClipToMonitors(onScreen, monitors);
    if (!kept) {
        result.problem = CaptureStep::GameWindowOffScreen;
        return result;
    }
    result.area = *kept;
    return result;
}

}  // namespace glint
