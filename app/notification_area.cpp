/*
 * Moves the main window between the screen and the notification area, holding to one rule: the
 * window is hidden only once its icon is there, and it is shown when the icon cannot be had.
 * `wanted_` records the wish for the icon, apart from whether the shell took it. A hidden window
 * carries a property; a second start looks for that property and posts a registered message, which
 * HandleMessage answers by showing the window.
 */
#include "app/notification_area.h"

#include "app/frmMain_design.h"
#include "app/settings_keys.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"

namespace glint {

namespace {

// The icon's clicks, sent by the shell.
constexpr UINT kMsgNotifyIcon = WM_APP + 0x180;

// Set on the main window while it is hidden in the notification area, for a
// second start to find.
constexpr wchar_t kHiddenProperty[] = L"GlintHiddenInNotificationArea";

// Windows gives the same number for the same text to each program in the session, which is how two
// copies agree on it. Changing the text would cut off a running copy that uses the old one.
UINT ShowWindowMessage() {
    static const UINT message =
        ::RegisterWindowMessageW(L"The Bramblegate Screenshot Utility: show the main window");
    return message;
}

bool IsTaskbar(HWND hwnd) {
    wchar_t name[32] = {};
    return hwnd && ::GetClassNameW(hwnd, name, 32) && std::wstring_view(name) == L"Shell_TrayWnd";
}

struct HiddenCopySearch {
    const wchar_t* className;
    const wchar_t* caption;
    HWND found = nullptr;
};

BOOL CALLBACK FindHiddenCopy(HWND hwnd, LPARAM lParam) {
    auto& search = *reinterpret_cast<HiddenCopySearch*>(lParam);
    // TRUE moves on to the next window and FALSE ends the search. The property alone is not
    // enough: class and caption must match as well.
    if (::IsWindowVisible(hwnd) || !::GetPropW(hwnd, kHiddenProperty)) return TRUE;
    wchar_t name[64] = {};
    wchar_t caption[128] = {};
    if (!::GetClassNameW(hwnd, name, 64) || std::wstring_view(name) != search.className)
        return TRUE;
    ::GetWindowTextW(hwnd, caption, 128);
    if (std::wstring_view(caption) != search.caption) return TRUE;
    search.found = hwnd;
    return FALSE;
}

}  // namespace

NotificationArea::NotificationArea(Form& window)
    : window_(window), icon_(window.hwnd(), kMsgNotifyIcon) {}

void NotificationArea::ReadSetting() {
    // The qualification is needed, since the member of the same name hides the free function.
    wanted_ = NotificationAreaFromSetting(
        glint::ReadSetting(SettingsPlace{kApplicationTitle, kSettingsSection}, kKeyNotificationArea,
                           kNotificationAreaOff));
}

unsigned long NotificationArea::Choose(bool on) {
    wanted_ = on;
    if (on) {
        AddIcon();
    } else {
        ShowWindow();
        icon_.Remove();
    }
    return WriteSetting(SettingsPlace{kApplicationTitle, kSettingsSection}, kKeyNotificationArea,
                        on ? kNotificationAreaOn : kNotificationAreaOff);
}

void NotificationArea::Start(bool hidden) {
    // A hidden start wants the icon for this run without storing that. With the setting on and
    // `hidden` false, the icon is added and the window still shown.
    if (hidden) wanted_ = true;
    if (wanted_ && AddIcon() && hidden) {
        NoteHidden(true);
        return;
    }
    ShowWindow();
}

bool NotificationArea::AddIcon() {
    const unsigned long error = icon_.Add(Application::Get().SmallIcon(), tip_);
    if (!error) return true;
    // The window is the only way to the program now.
    ShowWindow();
    // exchange returns the old value, so the message appears at the first failure and later ones,
    // such as after a shell restart, stay silent.
    if (!std::exchange(toldNoIcon_, true)) {
        const std::wstring why =
            error == ERROR_NOT_READY
                ? L"No notification area is on the screen (the system's shell is not running)."
                : L"The notification area did not take the program's icon.";
        ShowError(window_.hwnd(), why + L" The program's window stays on the screen.",
                  error == ERROR_NOT_READY || error == ERROR_CAN_NOT_COMPLETE ? 0 : error);
    }
    return false;
}

void NotificationArea::ShowWindow() {
    NoteHidden(false);
    window_.Show();
}

void NotificationArea::HideWindow() {
    if (!icon_.Shown()) {
        ShowWindow();
        return;
    }
    ::ShowWindow(window_.hwnd(), SW_HIDE);
    NoteHidden(true);
}

void NotificationArea::NoteHidden(bool hidden) {
    // The value 1 is just a marker; it must not be null, which is what GetPropW returns for a
    // missing property.
    if (hidden) {
        ::SetPropW(window_.hwnd(), kHiddenProperty, reinterpret_cast<HANDLE>(1));
    } else {
        ::RemovePropW(window_.hwnd(), kHiddenProperty);
    }
}

void NotificationArea::ToggleWindow() {
    // A click on the icon can give the taskbar the foreground before the click arrives. If the
    // window was in front until then, `frontBeforeTaskbar_` is true and the window hides; if
    // another program was, it is false and the window comes forward.
    const HWND front = ::GetForegroundWindow();
    const bool inFront = !WindowHidden() && !window_.IsMinimised() &&
                         (front == window_.hwnd() || (IsTaskbar(front) && frontBeforeTaskbar_));
    if (inFront) {
        HideWindow();
    } else {
        ShowWindow();
    }
}

void NotificationArea::SetTip(std::wstring tip) {
    tip_ = std::move(tip);
    icon_.SetTip(tip_);
}

bool NotificationArea::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                     NotifyIcon::Action& action) {
    action = NotifyIcon::Action::None;
    if (message == kMsgNotifyIcon) {
        action = icon_.ActionOf(lParam);
        return true;
    }
    if (message == WM_ACTIVATE) {
        // Overwritten at each activation change, so losing the front to another window, or
        // regaining it, clears the flag.
        frontBeforeTaskbar_ =
            LOWORD(wParam) == WA_INACTIVE && IsTaskbar(reinterpret_cast<HWND>(lParam));
        return false;  // the window's own activation runs too
    }
    if (message == ShowWindowMessage()) {
        ShowWindow();
        return true;
    }
    if (message == NotifyIcon::TaskbarCreatedMessage()) {
        // A restarted shell has lost its icons, so the icon is added again with the tooltip kept
        // in `tip_`.
        if (wanted_) AddIcon();
        return true;
    }
    return false;
}

bool NotificationArea::ShowHiddenCopy() {
    HiddenCopySearch search{frmMain_design::kForm.name, frmMain_design::kForm.caption};
    ::EnumWindows(FindHiddenCopy, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    DWORD process = 0;
    ::GetWindowThreadProcessId(search.found, &process);
    // The copy may take the foreground for the window it shows.
    if (process) ::AllowSetForegroundWindow(process);
    // Posted rather than sent, so a busy copy cannot hold up this start. If the post fails, the
    // answer is false and the caller starts normally.
    return ::PostMessageW(search.found, ShowWindowMessage(), 0, 0) != FALSE;
}

}  // namespace glint
