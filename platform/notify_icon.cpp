#include "platform/notify_icon.h"

// After windows.h, whose types it uses.
#include <shellapi.h>

#include "platform/system_library.h"

namespace glint {

namespace {

using ShellNotifyIconFn = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);

ShellNotifyIconFn ShellNotifyIcon() {
    static const ShellNotifyIconFn function =
        SystemFunction<ShellNotifyIconFn>(LoadSystemLibrary(L"shell32.dll"), "Shell_NotifyIconW");
    return function;
}

// A notification area the user can see: the shell's taskbar window, shown,
// with some of it on the screen. (Wine's desktop without its shell keeps a
// taskbar window of its own off the screen, which takes icons no one sees.)
bool NotificationAreaOnScreen() {
    HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray || !::IsWindowVisible(tray)) return false;
    RECT rect{};
    if (!::GetWindowRect(tray, &rect)) return false;
    const RECT screen{
        ::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
        ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
        ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT overlap{};
    return ::IntersectRect(&overlap, &rect, &screen) != FALSE;
}

void CopyTip(NOTIFYICONDATAW& data, const std::wstring& tip) {
    const std::size_t room = sizeof data.szTip / sizeof data.szTip[0] - 1;
    const std::size_t length = tip.size() < room ? tip.size() : room;
    tip.copy(data.szTip, length);
    data.szTip[length] = L'\0';
}

}  // namespace

NotifyIcon::NotifyIcon(HWND window, UINT callbackMessage)
    : window_(window), callbackMessage_(callbackMessage) {}

NotifyIcon::~NotifyIcon() { Remove(); }

unsigned long NotifyIcon::Add(HICON icon, const std::wstring& tip) {
    const ShellNotifyIconFn notify = ShellNotifyIcon();
    if (!notify) return ERROR_MOD_NOT_FOUND;
    if (!NotificationAreaOnScreen()) return ERROR_NOT_READY;
    tip_ = tip;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = icon;
    CopyTip(data, tip);
    // A shell that restarted may still hold the icon of the window: it is
    // given again from nothing.
    if (shown_) {
        notify(NIM_DELETE, &data);
        shown_ = false;
    }
    ::SetLastError(ERROR_SUCCESS);
    if (!notify(NIM_ADD, &data)) {
        const DWORD error = ::GetLastError();
        return error ? error : ERROR_CAN_NOT_COMPLETE;
    }
    shown_ = true;
    data.uVersion = NOTIFYICON_VERSION_4;
    versionFour_ = notify(NIM_SETVERSION, &data) != FALSE;
    return ERROR_SUCCESS;
}

void NotifyIcon::SetTip(const std::wstring& tip) {
    if (!shown_ || tip == tip_) return;
    tip_ = tip;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    data.uFlags = NIF_TIP;
    CopyTip(data, tip);
    ShellNotifyIcon()(NIM_MODIFY, &data);
}

void NotifyIcon::Remove() {
    if (!shown_) return;
    shown_ = false;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    ShellNotifyIcon()(NIM_DELETE, &data);
}

NotifyIcon::Action NotifyIcon::ActionOf(LPARAM lParam) const {
    // The older form sends the mouse message itself; the current one sends
    // the mouse messages too, and its own for a click and the menu.
    const UINT event = LOWORD(static_cast<DWORD_PTR>(lParam));
    if (versionFour_) {
        if (event == NIN_SELECT || event == NIN_KEYSELECT) return Action::Select;
        if (event == WM_CONTEXTMENU) return Action::Menu;
        return Action::None;
    }
    if (event == WM_LBUTTONUP) return Action::Select;
    if (event == WM_RBUTTONUP) return Action::Menu;
    return Action::None;
}

UINT NotifyIcon::TaskbarCreatedMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

}  // namespace glint
