// The capture hotkey as text, such as "Ctrl+Shift+F12" or "Pause": the form
// the user stores it in. Portable: no Win32 here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glint {

// Modifier bits with the values RegisterHotKey gives them.
enum HotkeyModifier : unsigned {
    kHotkeyAlt = 0x1,
    kHotkeyCtrl = 0x2,
    kHotkeyShift = 0x4,
    kHotkeyWin = 0x8,
};

struct Hotkey {
    unsigned modifiers = 0;  // HotkeyModifier bits
    unsigned key = 0;        // a Windows virtual-key code
    bool operator==(const Hotkey&) const = default;
};

// The capture hotkey's values in the settings. The key, such as
// "Ctrl+Shift+F12"; an empty text turns it off. Read at start, never written
// by the program.
inline constexpr std::wstring_view kKeyCaptureHotkey = L"CaptureHotkey";
inline constexpr std::wstring_view kDefaultCaptureHotkeyText = L"Ctrl+Shift+F12";
// The hotkey last found taken by another program: the user is told once for
// each key, not at every start.
inline constexpr std::wstring_view kKeyCaptureHotkeyTaken = L"CaptureHotkeyTaken";

// Ctrl+Shift+F12: Print Screen is often held by the system or another tool.
inline constexpr Hotkey kDefaultCaptureHotkey{kHotkeyCtrl | kHotkeyShift, 0x7B};

// Modifiers and one key joined by "+", in any case, with spaces allowed
// around each part: "ctrl + shift + f12", "Alt+PrintScreen", "Pause".
// Nothing for text that names no key, names a modifier twice, or is a key
// that types (a letter, digit, space, Enter, Tab, Esc, Backspace) without
// Ctrl, Alt or Win, since taking it from every program would break typing.
std::optional<Hotkey> ParseHotkey(std::wstring_view text);

// The canonical text: modifiers in the order Ctrl, Alt, Shift, Win.
std::wstring HotkeyText(Hotkey hotkey);

// What the stored value means: an empty text turns the hotkey off (nothing);
// text that is not a hotkey counts as absent and gives the default.
std::optional<Hotkey> CaptureHotkeyFromSetting(std::wstring_view stored);

// The notice that `keyText` is held by another program, telling how to choose
// another key: the value kKeyCaptureHotkey under the registry key
// `settingsKey` (as SettingsKeyText spells it).
std::wstring HotkeyTakenNotice(std::wstring_view keyText, std::wstring_view settingsKey);

// The notice that `keyText` is held by another copy of this program, which
// captures with it; given at each start of a second copy, not remembered.
std::wstring HotkeyTakenByCopyNotice(std::wstring_view keyText);

}  // namespace glint
