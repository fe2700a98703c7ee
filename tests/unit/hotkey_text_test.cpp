/*
 * Checks the round trip between hotkey text and its modifier bits and key code. Readable text is
 * parsed, written back in canonical form and parsed again, and the result must equal the first.
 * Refused text must give no value at all. The stored setting adds a layer above this: an empty
 * string means no hotkey, while unreadable text falls back to the default.
 */
#include "capture/hotkey/hotkey_text.h"

#include <gtest/gtest.h>

#include <string>

#include "app/settings_keys.h"

namespace glint {
namespace {

// Cuts each wide character down to one char, which is enough for failure messages; text outside
// ASCII does not survive it.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

TEST(HotkeyTextTest, KeysAndModifiersInAnyCaseAndSpacing) {
    struct Case {
        const wchar_t* text;
        Hotkey hotkey;
        const wchar_t* canonical;
    } const cases[] = {
        {L"Ctrl+Shift+F12", {kHotkeyCtrl | kHotkeyShift, 0x7B}, L"Ctrl+Shift+F12"},
        {L"shift + ctrl + f12", {kHotkeyCtrl | kHotkeyShift, 0x7B}, L"Ctrl+Shift+F12"},
        {L"Pause", {0, 0x13}, L"Pause"},
        {L"F1", {0, 0x70}, L"F1"},
        {L"f24", {0, 0x87}, L"F24"},
        {L"Alt+Print Screen", {kHotkeyAlt, 0x2C}, L"Alt+PrintScreen"},
        {L"Control+Alt+S", {kHotkeyCtrl | kHotkeyAlt, 'S'}, L"Ctrl+Alt+S"},
        {L"Win+Shift+9", {kHotkeyWin | kHotkeyShift, '9'}, L"Shift+Win+9"},
        {L"ctrl+num5", {kHotkeyCtrl, 0x65}, L"Ctrl+Num5"},
        {L"Ctrl+PgDn", {kHotkeyCtrl, 0x22}, L"Ctrl+PageDown"},
        {L"  Scroll Lock ", {0, 0x91}, L"ScrollLock"},
        {L"Ctrl+Space", {kHotkeyCtrl, 0x20}, L"Ctrl+Space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // The order typed does not matter: "Win+Shift+9" gives the same bits as "Shift+Win+9", and
        // HotkeyText writes the second form.
        const auto parsed = ParseHotkey(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->modifiers, c.hotkey.modifiers);
        EXPECT_EQ(parsed->key, c.hotkey.key);
        EXPECT_EQ(HotkeyText(*parsed), c.canonical);
        EXPECT_EQ(ParseHotkey(HotkeyText(*parsed)), parsed) << "the canonical text reads back";
    }
}

TEST(HotkeyTextTest, TextThatIsNoHotkey) {
    const wchar_t* refused[] = {
        L"", L"+", L"Ctrl+", L"+F12", L"Ctrl", L"Ctrl+Shift", L"F0", L"F25", L"F012", L"F1F2",
        L"Ctrl+Ctrl+F12", L"Control+Ctrl+F12", L"Hyper+F12", L"Ctrl+Shift+F12+X", L"Ctrl-F12",
        L"Ctrl Shift F12",
        // Keys that type, taken from every program: only with Ctrl, Alt or Win.
        L"A", L"Shift+A", L"7", L"Space", L"Shift+Enter", L"Esc", L"Tab", L"Backspace",
        L"\u00C4", L"Ctrl+\u00E9",
    };
    for (const wchar_t* text : refused) {
        EXPECT_FALSE(ParseHotkey(text).has_value()) << Narrow(text);
    }
    // The explicit length 4 keeps the zero inside the view; without it the view would end there
    // and hold plain "F12".
    EXPECT_FALSE(ParseHotkey(std::wstring_view(L"F12\0", 4)).has_value()) << "an embedded zero";
    EXPECT_FALSE(ParseHotkey(std::wstring(1000, L'+')).has_value());
}

TEST(HotkeyTextTest, TheStoredValue) {
    EXPECT_EQ(HotkeyText(kDefaultCaptureHotkey), kDefaultCaptureHotkeyText);
    EXPECT_EQ(CaptureHotkeyFromSetting(kDefaultCaptureHotkeyText), kDefaultCaptureHotkey);
    EXPECT_EQ(CaptureHotkeyFromSetting(L""), std::nullopt) << "empty turns it off";
    EXPECT_EQ(CaptureHotkeyFromSetting(L"Pause"), (Hotkey{0, 0x13}));
    // A single space is not the empty string, so it yields the default hotkey instead of turning
    // it off.
    for (const wchar_t* garbage : {L" ", L"garbage", L"Ctrl+Shift", L"\x1b[2J", L"A"}) {
        EXPECT_EQ(CaptureHotkeyFromSetting(garbage), kDefaultCaptureHotkey) << Narrow(garbage);
    }
}

}  // namespace
}  // namespace glint
