#include "capture/game_window.h"

#include <string>
#include <vector>

#include "capture/game_choice.h"
#include "platform/dwm.h"
#include "platform/full_path.h"
#include "platform/handles.h"

namespace glint {

namespace {

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    return hwnd && ::GetWindowThreadProcessId(hwnd, &pid) ? pid : 0;
}

// The full path of the executable `pid` was started from; empty when the
// process cannot be asked (it has ended, or runs as another user).
std::wstring ImagePathOf(DWORD pid) {
    const unique_handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) return {};
    path.resize(size);
    return path;
}

// Another copy of this program: a process started from the same executable.
bool IsThisProgram(DWORD pid) {
    static const std::wstring ours = ImagePathOf(::GetCurrentProcessId());
    if (ours.empty()) return false;
    const std::wstring theirs = ImagePathOf(pid);
    return !theirs.empty() && SamePath(theirs, ours);
}

GameVerdict Judge(HWND hwnd) {
    if (!hwnd || !::IsWindow(hwnd)) return GameVerdict::Hidden;
    wchar_t className[256] = {};
    const int classLength = ::GetClassNameW(hwnd, className, 256);
    TopLevelFacts facts;
    facts.className =
        std::wstring_view(className, classLength > 0 ? static_cast<std::size_t>(classLength) : 0);
    facts.visible = ::IsWindowVisible(hwnd) != FALSE;
    facts.minimised = ::IsIconic(hwnd) != FALSE;
    facts.cloaked = dwm::IsCloaked(hwnd);
    facts.toolWindow = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    RECT rect{};
    if (::GetWindowRect(hwnd, &rect)) {
        facts.width = rect.right - rect.left;
        facts.height = rect.bottom - rect.top;
    }
    facts.desktop = hwnd == ::GetDesktopWindow() || hwnd == ::GetShellWindow();
    const DWORD pid = ProcessOf(hwnd);
    facts.thisProcess = !pid || pid == ::GetCurrentProcessId();
    // Asked last: the one look at another process.
    if (!facts.thisProcess && JudgeGameWindow(facts) == GameVerdict::Game) {
        facts.thisProgram = IsThisProgram(pid);
    }
    return JudgeGameWindow(facts);
}

struct ZOrderSearch {
    HWND ours;
    bool passedOurs = false;
    HWND nearestAbove = nullptr;
    HWND firstBelow = nullptr;
    HWND firstMinimised = nullptr;  // a game but for being minimised
};

// EnumWindows goes from the top of the Z-order down.
BOOL CALLBACK FindNeighbours(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<ZOrderSearch*>(param);
    if (hwnd == search.ours) {
        search.passedOurs = true;
        return TRUE;
    }
    const GameVerdict verdict = Judge(hwnd);
    if (verdict == GameVerdict::Minimised && !search.firstMinimised) search.firstMinimised = hwnd;
    if (verdict != GameVerdict::Game) return TRUE;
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
    // The taskbar clicked on the way to this program, the Start menu, a copy
    // of ours coming to the front: the game stays the last one in front.
    if (Judge(hwnd) == GameVerdict::Game) last_ = hwnd;
}

HWND ForegroundFollower::LastInFront(HWND ours) const {
    const HWND front = ::GetForegroundWindow();
    if (Judge(front) == GameVerdict::Game) return front;
    if (last_) return last_;
    // Activated, a window goes to the top, so the one in front before lies
    // right under it. Wine may activate a window without raising it; with
    // nothing of another program below, the game is the nearest one above.
    // With none but a minimised one, that one: the capture says it is.
    ZOrderSearch search{ours};
    ::EnumWindows(FindNeighbours, reinterpret_cast<LPARAM>(&search));
    if (search.firstBelow) return search.firstBelow;
    return search.nearestAbove ? search.nearestAbove : search.firstMinimised;
}

bool IsThisProgramsWindow(HWND hwnd) { return hwnd && ProcessOf(hwnd) == ::GetCurrentProcessId(); }

GameVerdict JudgeWindow(HWND hwnd) { return Judge(hwnd); }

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
    switch (Judge(game)) {
        case GameVerdict::Game:
            break;
        case GameVerdict::Minimised:
            result.problem = CaptureStep::GameWindowMinimised;
            return result;
        case GameVerdict::Hidden:
            result.problem = CaptureStep::GameWindowGone;
            return result;
        default:
            result.problem = CaptureStep::NoGameWindow;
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
