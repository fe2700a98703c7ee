/*
 * Turns a hotkey into the number the system's hotkey control holds and back, decides which keys
 * may be the capture key, and words what the user is told. A choice travels from the control's
 * value to a Hotkey, and then through the refusal check before anything tries to register or store
 * it. Nothing here keeps state or calls the system: success or refusal is told through the
 * returned value, and the caller does the registering, storing and showing.
 */
#include "capture/hotkey/hotkey_choice.h"

#include <array>

namespace glint {

namespace {

// Virtual keys by their Windows names, for the keys the rules name.
constexpr unsigned kVkTab = 0x09;
constexpr unsigned kVkShift = 0x10;
constexpr unsigned kVkControl = 0x11;
constexpr unsigned kVkMenu = 0x12;
constexpr unsigned kVkEscape = 0x1B;
constexpr unsigned kVkSpace = 0x20;
constexpr unsigned kVkDelete = 0x2E;
constexpr unsigned kVkF4 = 0x73;
constexpr unsigned kVkF12 = 0x7B;

// The grey keys between the letters and the number pad, which the keyboard
// sends as extended keys.
bool IsGreyKey(unsigned key) { return (key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E; }

bool IsModifierKey(unsigned key) {
    return key == kVkShift || key == kVkControl || key == kVkMenu || (key >= 0xA0 && key <= 0xA5) ||
           key == 0x5B || key == 0x5C;
}

// Letters and digits have virtual-key codes equal to their upper-case character codes, so
// character ranges serve here.
bool TypesText(unsigned key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || key == kVkSpace ||
           key == kVkTab || key == 0x0D || key == kVkEscape || key == 0x08;
}

struct Reserved {
    Hotkey hotkey;
    std::wstring_view why;  // follows the key's name
};

// A row bars only its exact combination: F12 alone is refused, while Ctrl+F12 passes this table.
// That is why Alt+Tab and Alt+Shift+Tab each have a row.
constexpr std::array<Reserved, 11> kReserved = {{
    {{0, kVkF12}, L"is kept by Windows for debuggers"},
    {{kHotkeyCtrl | kHotkeyAlt, kVkDelete}, L"is kept by Windows for its security screen"},
    {{kHotkeyCtrl | kHotkeyShift, kVkEscape}, L"opens the Task Manager"},
    {{kHotkeyCtrl, kVkEscape}, L"opens the Start menu"},
    {{kHotkeyAlt, kVkTab}, L"switches between windows"},
    {{kHotkeyAlt | kHotkeyShift, kVkTab}, L"switches between windows"},
    {{kHotkeyCtrl | kHotkeyAlt, kVkTab}, L"switches between windows"},
    {{kHotkeyAlt, kVkEscape}, L"switches between windows"},
    {{kHotkeyWin, 'L'}, L"locks the computer"},
    {{kHotkeyAlt, kVkF4}, L"closes the window in front in every program"},
    {{kHotkeyAlt, kVkSpace}, L"opens the window menu in every program"},
}};

}  // namespace

// The key goes in the low byte and the flags in the high one, so plain F12 (0x7B) gives 0x007B.
// Win has no flag and is lost: Win+Ctrl+A gives the same value as Ctrl+A, so a value read back
// unchanged can't stand for the original hotkey.
std::uint16_t HotkeyControlValue(Hotkey hotkey) {
    unsigned flags = 0;
    if (hotkey.modifiers & kHotkeyShift) flags |= kControlShift;
    if (hotkey.modifiers & kHotkeyCtrl) flags |= kControlCtrl;
    if (hotkey.modifiers & kHotkeyAlt) flags |= kControlAlt;
    if (IsGreyKey(hotkey.key)) flags |= kControlExtended;
    return static_cast<std::uint16_t>((hotkey.key & 0xFF) | (flags << 8));
}

// The extended flag is dropped, as the key code alone tells the key and HotkeyControlValue works
// the flag out again from it.
std::optional<Hotkey> HotkeyFromControlValue(std::uint16_t value) {
    if (value == 0) return std::nullopt;
    const unsigned flags = value >> 8;
    Hotkey hotkey;
    hotkey.key = value & 0xFFu;
    if (flags & kControlShift) hotkey.modifiers |= kHotkeyShift;
    if (flags & kControlCtrl) hotkey.modifiers |= kHotkeyCtrl;
    if (flags & kControlAlt) hotkey.modifiers |= kHotkeyAlt;
    return hotkey;
}

// Nothing returned means the key is acceptable; otherwise the text is the whole message for the
// user.
std::optional<std::wstring> HotkeyRefusal(Hotkey hotkey) {
    if (hotkey.key == 0 || IsModifierKey(hotkey.key)) {
        return L"Ctrl, Alt and Shift need a key with them: press them together with a key such "
               L"as F11.";
    }
    const std::wstring name = HotkeyText(hotkey);
    for (const Reserved& reserved : kReserved) {
        if (reserved.hotkey == hotkey) {
            return name + L" " + std::wstring(reserved.why) + L", so it cannot be the capture key.";
        }
    }
    // Shift does not count as a way out, since Shift with a letter still types: Shift+A is
    // refused, Ctrl+A is not.
    if (TypesText(hotkey.key) && !(hotkey.modifiers & (kHotkeyCtrl | kHotkeyAlt | kHotkeyWin))) {
        return name +
               L" types text: as the capture key it would stop typing in every program. "
               L"Choose it with Ctrl or Alt.";
    }
    // The settings store the key as this name, so a key whose name does not read back as the same
    // hotkey would be lost or changed at the next start.
    if (ParseHotkey(name) != hotkey) {
        return L"That key cannot be the capture key. Choose F1 to F24, a letter or digit with "
               L"Ctrl or Alt, a number-pad digit, Pause, Print Screen, Scroll Lock, Insert, "
               L"Delete, Home, End, Page Up, Page Down or an arrow key.";
    }
    return std::nullopt;
}

std::wstring CurrentHotkeyLine(std::optional<Hotkey> hotkey, bool held) {
    if (!hotkey) return L"Now: none";
    std::wstring line = L"Now: " + HotkeyText(*hotkey);
    if (!held) line += L", in use by another program";
    return line;
}

std::wstring HotkeyTakenText(std::wstring_view keyText) {
    return std::wstring(keyText) +
           L" is in use by another program, so it cannot be the capture key. Choose another key, "
           L"or close that program and try again.";
}

std::wstring HotkeyTakenByCopyText(std::wstring_view keyText) {
    return std::wstring(keyText) +
           L" cannot be the capture key here: another copy of this program uses " +
           std::wstring(keyText) + L". Choose another key, or close that copy and try again.";
}

std::wstring HotkeyNotRegisteredText(std::wstring_view keyText) {
    return L"Windows did not let this program take " + std::wstring(keyText) +
           L" as the capture key. Choose another key.";
}

// An empty name means the user chose to have no hotkey, and the sentence then needs another
// subject.
std::wstring HotkeyNotStoredText(std::wstring_view keyText) {
    const std::wstring what =
        keyText.empty() ? std::wstring(L"Having no capture key") : std::wstring(keyText);
    return what + L" could not be stored for the next start, so the capture key is left as it was.";
}

}  // namespace glint
