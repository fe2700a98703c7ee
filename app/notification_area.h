// The main window beside the game: its icon in the notification area, the
// window hidden there and shown again, and the request of a second start to
// show a copy that is hidden there.
#pragma once

#include <windows.h>

#include <string>

#include "platform/form.h"
#include "platform/notify_icon.h"

namespace glint {

class NotificationArea {
public:
    // `window` is the main window, created; it outlives this object.
    explicit NotificationArea(Form& window);
    NotificationArea(const NotificationArea&) = delete;
    NotificationArea& operator=(const NotificationArea&) = delete;

    // Whether the icon is asked for: by the setting, or for this run by a
    // start in the notification area.
    bool Wanted() const { return wanted_; }
    void ReadSetting();
    // The Options menu's choice: stored, and the icon put there or taken
    // away (the window shown first). Returns the error of the store.
    unsigned long Choose(bool on);

    // The first showing of the window: hidden with its icon when `hidden` and
    // the icon is there; otherwise on the screen, in front.
    void Start(bool hidden);
    // On the screen, restored and in front.
    void ShowWindow();
    // Off the screen, only while the icon is there to bring it back.
    void HideWindow();
    bool WindowHidden() const { return !::IsWindowVisible(window_.hwnd()); }
    // A click on the icon: the window in front goes, any other comes.
    void ToggleWindow();

    // The icon's tooltip, kept for when the icon is put there again.
    void SetTip(std::wstring tip);

    // The icon's messages, the shell's restart and another copy's request;
    // `action` is what the user did with the icon (the menu is the caller's).
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, NotifyIcon::Action& action);
    // Every end of the program takes the icon away.
    void Remove() { icon_.Remove(); }

    // At a start, before any window: a copy of the program whose window is
    // hidden in the notification area is asked to show it. True when one was.
    static bool ShowHiddenCopy();

private:
    // Puts the icon there; where it cannot be had, the window shows and the
    // user is told why, once.
    bool AddIcon();
    void NoteHidden(bool hidden);

    Form& window_;
    NotifyIcon icon_;
    bool wanted_ = false;
    bool toldNoIcon_ = false;
    // The window was in front when the shell's taskbar took the foreground
    // (a click on the icon, on Windows).
    bool frontBeforeTaskbar_ = false;
    std::wstring tip_;
};

}  // namespace glint
