// One icon of the program in the system's notification area (the shell's
// Shell_NotifyIcon; shell32.dll is loaded the first time, not with the
// program). The icon sends its clicks to its window as a message of the
// window's choosing.
#pragma once

#include <windows.h>

#include <string>

namespace glint {

class NotifyIcon {
public:
    // `window` receives `callbackMessage` for the icon's clicks; it outlives
    // the icon.
    NotifyIcon(HWND window, UINT callbackMessage);
    ~NotifyIcon();
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    // Puts the icon in the notification area (again, after the shell has
    // restarted). 0 when it is there; otherwise why not: the system's error
    // code, ERROR_NOT_READY when no shell shows a notification area on the
    // screen, ERROR_CAN_NOT_COMPLETE when the shell refused it without one.
    unsigned long Add(HICON icon, const std::wstring& tip);
    // The tooltip, shortened to what the shell keeps.
    void SetTip(const std::wstring& tip);
    void Remove();
    bool Shown() const { return shown_; }

    // What the user did with the icon, from the callback message's lParam.
    enum class Action { None, Select, Menu };
    Action ActionOf(LPARAM lParam) const;

    // The shell's message to every top-level window when its taskbar is made
    // (again): the icons it had are gone.
    static UINT TaskbarCreatedMessage();

    // The identifier of the program's icon among its window's icons.
    static constexpr UINT kIconId = 1;

private:
    HWND window_;
    UINT callbackMessage_;
    bool shown_ = false;
    // The shell speaks the current form of the callback (NOTIFYICON_VERSION_4):
    // a click is NIN_SELECT, the menu WM_CONTEXTMENU, with the key's too.
    bool versionFour_ = false;
    std::wstring tip_;
};

}  // namespace glint
