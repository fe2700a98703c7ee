// The system-wide capture hotkey of the main window: registered at start
// from the settings, unregistered at close, changed in the hotkey window, let
// go while a key is being chosen, and the notice when another program or
// another copy of this program holds it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "capture/hotkey/hotkey_choice.h"
#include "capture/hotkey/hotkey_text.h"
#include "platform/settings_store.h"

namespace glint {

class Form;

inline constexpr WPARAM kCaptureHotkeyId = 1;
// The id a new key is held under while the old one is still held.
inline constexpr WPARAM kCaptureHotkeyOtherId = 2;
// Posted at start when the hotkey is taken, so the notice comes once the
// window is on the screen.
inline constexpr UINT kMsgCaptureHotkeyTaken = WM_APP + 1;

// The property on the main window of each running copy that names the key it
// holds, so another copy that finds the key taken can tell the user why.
inline constexpr wchar_t kHotkeyProperty[] = L"GlintCaptureHotkey";

// What a message to the main window was to the hotkey.
enum class HotkeyMessage {
    NotMine,  // the window handles it itself
    Handled,  // the hotkey's own, done
    Pressed,  // the key was pressed: a capture is asked for
};

class CaptureHotkey {
public:
    // `window` is the main window, which outlives the hotkey's use.
    CaptureHotkey(const Form& window, SettingsPlace settings);
    CaptureHotkey(const CaptureHotkey&) = delete;
    CaptureHotkey& operator=(const CaptureHotkey&) = delete;

    // The hotkey from the settings, registered once the window exists;
    // unregistered when the window closes.
    void Register();
    void Unregister();

    // The hotkey chosen (nothing: none), and whether this program holds it
    // (or has let it go only while it is being chosen).
    std::optional<Hotkey> Current() const { return hotkey_; }
    bool Held() const { return registered_ || paused_; }
    // While the user chooses a key, the key in force is let go, so pressed it
    // reaches the window choosing instead of capturing; then it is taken again.
    void Pause(bool paused);
    // Takes `chosen` (nothing: no hotkey) as the capture hotkey at once and
    // stores it; the old key is released only once the new one is held and
    // stored, so on any failure the old one stays.
    HotkeyChange Change(std::optional<Hotkey> chosen);

    // The key's press, and the notice that it is taken.
    HotkeyMessage HandleMessage(UINT message, WPARAM wParam);

private:
    // Registers `hotkey` for the main window under `id`, named on the window
    // for other copies; false, with the system's `error`, when it is not the
    // program's now (the key held before, if any, named again).
    bool Hold(const Hotkey& hotkey, WPARAM id, unsigned long& error);
    // Names the key this program holds now on its main window, or none.
    void NameHeld();
    // The user is told `hotkey` does not capture here, once the window is on
    // the screen; `onceOnly`: not again for a key another program holds that
    // the user was told of before.
    void NoteTaken(const Hotkey& hotkey, bool onceOnly);
    void TellTaken();

    const Form& window_;
    SettingsPlace settings_;
    bool registered_ = false;
    bool paused_ = false;
    std::optional<Hotkey> hotkey_;
    // Two ids take turns, so a new key is held before the old one goes.
    WPARAM id_ = kCaptureHotkeyId;
    // The key that is taken, until the user has been told, and whether
    // another copy of this program holds it.
    std::wstring takenText_;
    bool takenByCopy_ = false;
};

}  // namespace glint
