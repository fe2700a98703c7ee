/*
 * Turns hotkey text into a modifier mask and virtual-key code and back again, and builds the
 * notices about a key that is already taken. Parsing cuts the text at each plus sign, reads every
 * part but the last as a modifier and the last as the key. Both directions share one table of key
 * names, so a name added there is understood and written alike. Nothing here keeps state between
 * calls.
 */
#include "capture/hotkey/hotkey_text.h"

#include <array>
#include <cwctype>
#include <vector>

namespace glint {

namespace {

struct KeyName {
    std::wstring_view name;  // the first name of a key is its canonical one
    unsigned key;
};

// The order of names for one key matters: "PrtSc" is read as 0x2C, and HotkeyText writes 0x2C back
// as "PrintScreen". The array size must equal the number of rows, since a larger one would add a
// row with an empty name, which an empty key part such as the end of "Ctrl+" would match.
constexpr std::array<KeyName, 28> kNamedKeys = {{
    {L"Pause", 0x13},      {L"PrintScreen", 0x2C}, {L"Print Screen", 0x2C}, {L"PrtSc", 0x2C},
    {L"ScrollLock", 0x91}, {L"Scroll Lock", 0x91}, {L"Insert", 0x2D},       {L"Ins", 0x2D},
    {L"Delete", 0x2E},     {L"Del", 0x2E},         {L"Home", 0x24},         {L"End", 0x23},
    {L"PageUp", 0x21},     {L"PgUp", 0x21},        {L"PageDown", 0x22},     {L"PgDn", 0x22},
    {L"Up", 0x26},         {L"Down", 0x28},        {L"Left", 0x25},         {L"Right", 0x27},
    {L"Space", 0x20},      {L"Tab", 0x09},         {L"Enter", 0x0D},        {L"Return", 0x0D},
    {L"Esc", 0x1B},        {L"Escape", 0x1B},      {L"Backspace", 0x08},    {L"Back", 0x08},
}};

constexpr std::array<KeyName, 7> kModifierNames = {{
    {L"Ctrl", kHotkeyCtrl},
    {L"Control", kHotkeyCtrl},
    {L"Alt", kHotkeyAlt},
    {L"Shift", kHotkeyShift},
    {L"Win", kHotkeyWin},
    {L"Windows", kHotkeyWin},
    {L"Super", kHotkeyWin},
}};

bool SameLetters(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
    return text;
}

// A number from 1 to 99 written with plain digits, or 0.
unsigned SmallNumber(std::wstring_view digits) {
    // Zero can stand for failure because a leading zero is refused: "F05" and "F0" name no key.
    if (digits.empty() || digits.size() > 2 || digits[0] == L'0') return 0;
    unsigned value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    return value;
}

std::optional<unsigned> KeyCode(std::wstring_view name) {
    // Tested first, so a lone "F" is the letter and not an unfinished function key. The
    // virtual-key codes of letters and digits equal their uppercase characters: "a" gives 0x41.
    if (name.size() == 1) {
        const wchar_t c = static_cast<wchar_t>(std::towupper(name[0]));
        if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return static_cast<unsigned>(c);
        return std::nullopt;
    }
    if (name.size() >= 2 && (name[0] == L'F' || name[0] == L'f')) {
        const unsigned n = SmallNumber(name.substr(1));
        // "F12" gives 0x70 + 12 - 1 = 0x7B, the default's key. "F25" falls through to the table
        // and finds nothing.
        if (n >= 1 && n <= 24) return 0x70 + n - 1;
    }
    if (name.size() == 4 && SameLetters(name.substr(0, 3), L"Num")) {
        // Kept one too high so that 0 can mean no digit: "Num0" gives 1 and then 0x60, "Num5"
        // gives 6 and then 0x65.
        const unsigned n = name[3] >= L'0' && name[3] <= L'9' ? 1u + (name[3] - L'0') : 0u;
        if (n) return 0x60 + n - 1;
    }
    for (const KeyName& key : kNamedKeys) {
        if (SameLetters(name, key.name)) return key.key;
    }
    return std::nullopt;
}

bool TypesText(unsigned key) {
    return (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A) || key == 0x20 ||
           key == 0x09 || key == 0x0D || key == 0x1B || key == 0x08;
}

}  // namespace

std::optional<Hotkey> ParseHotkey(std::wstring_view text) {
    std::vector<std::wstring_view> parts;
    // Runs at least once, so parts is never empty and parts.back() is valid even for empty text.
    for (std::size_t start = 0;;) {
        const std::size_t plus = text.find(L'+', start);
        parts.push_back(Trimmed(text.substr(
            start, plus == std::wstring_view::npos ? std::wstring_view::npos : plus - start)));
        if (plus == std::wstring_view::npos) break;
        start = plus + 1;
    }
    Hotkey hotkey;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        unsigned bit = 0;
        for (const KeyName& modifier : kModifierNames) {
            if (SameLetters(parts[i], modifier.name)) bit = modifier.key;
        }
        // The mask catches repeats under different names too: "Ctrl+Control+F5" fails at the
        // second part.
        if (!bit || (hotkey.modifiers & bit)) return std::nullopt;
        hotkey.modifiers |= bit;
    }
    const auto key = KeyCode(parts.back());
    if (!key) return std::nullopt;
    hotkey.key = *key;
    // Shift does not count, as a shifted letter still types: "Shift+A" is refused, "Ctrl+Shift+A"
    // accepted.
    if (TypesText(hotkey.key) && !(hotkey.modifiers & (kHotkeyCtrl | kHotkeyAlt | kHotkeyWin))) {
        return std::nullopt;
    }
    return hotkey;
}

std::wstring HotkeyText(Hotkey hotkey) {
    std::wstring text;
    for (const auto& [bit, name] :
         {std::pair{kHotkeyCtrl, L"Ctrl+"}, std::pair{kHotkeyAlt, L"Alt+"},
          std::pair{kHotkeyShift, L"Shift+"}, std::pair{kHotkeyWin, L"Win+"}}) {
        if (hotkey.modifiers & bit) text += name;
    }
    if ((hotkey.key >= 0x30 && hotkey.key <= 0x39) || (hotkey.key >= 0x41 && hotkey.key <= 0x5A)) {
        text.push_back(static_cast<wchar_t>(hotkey.key));
    } else if (hotkey.key >= 0x70 && hotkey.key <= 0x87) {
        text += L"F" + std::to_wstring(hotkey.key - 0x70 + 1);
    } else if (hotkey.key >= 0x60 && hotkey.key <= 0x69) {
        text += L"Num" + std::to_wstring(hotkey.key - 0x60);
    } else {
        // A fallback for display only: "key 175" matches nothing in KeyCode, so ParseHotkey would
        // not read it back.
        std::wstring name = L"key " + std::to_wstring(hotkey.key);
        for (const KeyName& key : kNamedKeys) {
            if (key.key == hotkey.key) {
                name = std::wstring(key.name);
                break;
            }
        }
        text += name;
    }
    return text;
}

std::optional<Hotkey> CaptureHotkeyFromSetting(std::wstring_view stored) {
    // Must come before parsing, which also yields nothing for empty text and would bring the
    // default back for a user who turned the hotkey off. Text of spaces alone is not empty and
    // gives the default.
    if (stored.empty()) return std::nullopt;
    if (auto parsed = ParseHotkey(stored)) return parsed;
    return kDefaultCaptureHotkey;
}

std::wstring HotkeyTakenNotice(std::wstring_view keyText, std::wstring_view settingsKey) {
    const std::wstring key(keyText);
    return L"The capture key " + key +
           L" is in use by another program, so it does not capture here; the Capture button "
           L"works as always.\n\nTo use another key, set the text value \"" +
           std::wstring(kKeyCaptureHotkey) + L"\" under " + std::wstring(settingsKey) +
           L" (for example \"Ctrl+Alt+F11\" or \"Pause\") and start the program again. This "
           L"notice is not shown again for " +
           key + L".";
}

std::wstring HotkeyTakenByCopyNotice(std::wstring_view keyText) {
    const std::wstring key(keyText);
    return L"The capture key " + key +
           L" does not capture here: another copy of this program uses " + key +
           L", so its captures go where that copy saves them. The Capture button of this "
           L"copy works as always.";
}

}  // namespace glint
