// Choosing the capture hotkey in its window: the value of the system's
// hotkey control, the keys the program refuses (with the reason), and what
// the window tells the user when a key cannot be taken. Portable: no Win32
// here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "capture/hotkey/hotkey_text.h"

namespace glint {

// The hotkey control's modifier bits, with the values of HOTKEYF_*. They are
// not RegisterHotKey's (kHotkeyShift is 4 there, 1 here), and the control
// has no Win key; the extended bit tells the grey navigation keys from the
// number pad's.
enum HotkeyControlFlag : unsigned {
    kControlShift = 0x1,
    kControlCtrl = 0x2,
    kControlAlt = 0x4,
    kControlExtended = 0x8,
};

// The control's value for `hotkey`: the virtual key in the low byte, the
// control's flags in the high byte, as HKM_SETHOTKEY takes it. The control
// cannot show Win, so Win is left out; the grey keys carry the extended bit,
// so the control names them as the keyboard does ("Delete", not "Num Del").
std::uint16_t HotkeyControlValue(Hotkey hotkey);

// The hotkey a control value holds, in RegisterHotKey's modifier bits;
// nothing for the control's "None" (value 0). The extended bit is dropped:
// a registered key answers both of a key's places.
std::optional<Hotkey> HotkeyFromControlValue(std::uint16_t value);

// Why `hotkey` cannot be the capture hotkey, as a sentence for the user, or
// nothing when it can: modifiers without a key; a key Windows keeps for
// itself (F12 alone for debuggers, Ctrl+Alt+Delete, the window switching and
// Start menu keys, Win+L) or one every program relies on (Alt+F4,
// Alt+Space); a key that types without Ctrl, Alt or Win; and any key the
// stored text (hotkey_text.h) cannot name, which would not come back at the
// next start.
std::optional<std::wstring> HotkeyRefusal(Hotkey hotkey);

// What changing the hotkey came to.
struct HotkeyChange {
    enum class Outcome {
        Changed,    // the new key is registered and stored; the old one is released
        Unchanged,  // the key chosen is the one in force
        Refused,    // HotkeyRefusal's reason is `message`
        Taken,      // another program holds the key
        Failed,     // the system did not register or store it; `systemError` says why
    };
    Outcome outcome = Outcome::Unchanged;
    std::wstring message;           // what to tell the user; empty for Changed and Unchanged
    unsigned long systemError = 0;  // the system's reason, 0 for none

    bool Done() const { return outcome == Outcome::Changed || outcome == Outcome::Unchanged; }
};

// The window's line on the key in force (nothing: none), and whether this
// program could take it.
std::wstring CurrentHotkeyLine(std::optional<Hotkey> hotkey, bool held);

// The window's message for a key another program holds.
std::wstring HotkeyTakenText(std::wstring_view keyText);
// The window's message for a key another copy of this program holds.
std::wstring HotkeyTakenByCopyText(std::wstring_view keyText);
// The window's message for a key the system would not register.
std::wstring HotkeyNotRegisteredText(std::wstring_view keyText);
// The window's message when the key (empty: no key) could not be stored for
// the next start; it is then not changed at all.
std::wstring HotkeyNotStoredText(std::wstring_view keyText);

}  // namespace glint
