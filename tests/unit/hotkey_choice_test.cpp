/*
 * Checks the hotkey rules as pure values and texts, without registering a key or opening a window.
 * Table-driven tests convert hotkeys to the hotkey control's 16-bit value and back, and ask which
 * keys are refused and with what words. Accepted keys must also survive the trip through their
 * stored text. The last tests pin the wording shown for the current key and for failed changes.
 */
#include "capture/hotkey/hotkey_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace glint {
namespace {

// Cuts each character to one byte, which suits the ASCII texts here. It serves the failure
// messages, as the narrow stream behind them does not print wide strings as text.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// Windows virtual-key codes, as are the bare key numbers in the tables; letters and digits use
// their ASCII values.
constexpr unsigned kF11 = 0x7A;
constexpr unsigned kF12 = 0x7B;

TEST(HotkeyChoiceTest, ControlValuesCarryTheControlsOwnModifierBits) {
    struct Case {
        const char* what;
        Hotkey hotkey;
        std::uint16_t value;  // key in the low byte, HOTKEYF_* in the high byte
        bool readsBack;       // the value gives the same hotkey again
    } const cases[] = {
        {"Ctrl+Shift+F12", {kHotkeyCtrl | kHotkeyShift, kF12}, 0x037B, true},
        {"Shift alone: 4 to the system, 1 to the control", {kHotkeyShift, kF11}, 0x017A, true},
        {"Alt alone: 1 to the system, 4 to the control", {kHotkeyAlt, kF11}, 0x047A, true},
        {"Ctrl+Alt+Shift", {kHotkeyCtrl | kHotkeyAlt | kHotkeyShift, 'S'}, 0x0753, true},
        {"Pause, no modifier", {0, 0x13}, 0x0013, true},
        {"a grey key is extended", {kHotkeyCtrl, 0x2E}, 0x0A2E, true},
        {"an arrow is extended", {kHotkeyAlt, 0x26}, 0x0C26, true},
        {"Page Down is extended", {0, 0x22}, 0x0822, true},
        {"a number-pad digit is not", {kHotkeyCtrl, 0x65}, 0x0265, true},
        {"the control has no Win key", {kHotkeyWin | kHotkeyShift, '9'}, 0x0139, false},
    };
    // In the high byte Shift counts 1, Ctrl 2, Alt 4 and the extended mark 8. Ctrl+Shift+F12 is
    // thus 2 + 1 = 3 over 0x7B, or 0x037B, and Alt with an arrow is 4 + 8 = 0x0C over 0x26.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HotkeyControlValue(c.hotkey), c.value);
        const auto back = HotkeyFromControlValue(c.value);
        ASSERT_TRUE(back.has_value());
        // Compares the outcome of the comparison, so the Win case must come back different: 0x0139
        // reads as Shift+9, the Win modifier being lost.
        EXPECT_EQ(*back == c.hotkey, c.readsBack)
            << "read back as modifiers " << back->modifiers << ", key " << back->key;
    }
}

TEST(HotkeyChoiceTest, TheControlsNoneIsNoHotkeyAndItsExtendedBitIsDropped) {
    EXPECT_EQ(HotkeyFromControlValue(0), std::nullopt);
    // The number pad's Delete and the grey Delete are one key to the system.
    EXPECT_EQ(HotkeyFromControlValue(0x022E), (Hotkey{kHotkeyCtrl, 0x2E}));
    // The high byte 0x0A is Ctrl (2) plus the extended mark (8). The mark is dropped, so the
    // result equals that of 0x022E.
    EXPECT_EQ(HotkeyFromControlValue(0x0A2E), (Hotkey{kHotkeyCtrl, 0x2E}));
    // Modifiers held with no key yet.
    EXPECT_EQ(HotkeyFromControlValue(0x0300), (Hotkey{kHotkeyCtrl | kHotkeyShift, 0}));
}

TEST(HotkeyChoiceTest, RefusedKeysSayWhy) {
    // Neighbouring rows mark where a rule ends. F12 is refused alone but taken with Shift, whereas
    // a letter is still refused with Shift and needs Ctrl, Alt or Win.
    struct Case {
        const char* what;
        Hotkey hotkey;
        const wchar_t* says;  // null: the key is taken
    } const cases[] = {
        {"the default", {kHotkeyCtrl | kHotkeyShift, kF12}, nullptr},
        {"F12 with Shift", {kHotkeyShift, kF12}, nullptr},
        {"Pause alone", {0, 0x13}, nullptr},
        {"F11 alone", {0, kF11}, nullptr},
        {"Ctrl+A", {kHotkeyCtrl, 'A'}, nullptr},
        {"Win+A", {kHotkeyWin, 'A'}, nullptr},
        {"Ctrl+Space", {kHotkeyCtrl, 0x20}, nullptr},
        {"a number-pad digit alone", {0, 0x65}, nullptr},
        {"Alt+Print Screen", {kHotkeyAlt, 0x2C}, nullptr},
        {"F12 alone", {0, kF12}, L"F12 is kept by Windows for debuggers"},
        {"Ctrl+Alt+Delete", {kHotkeyCtrl | kHotkeyAlt, 0x2E},
         L"Ctrl+Alt+Delete is kept by Windows for its security screen"},
        {"Ctrl+Shift+Esc", {kHotkeyCtrl | kHotkeyShift, 0x1B}, L"Ctrl+Shift+Esc opens the Task"},
        {"Ctrl+Esc", {kHotkeyCtrl, 0x1B}, L"Ctrl+Esc opens the Start menu"},
        {"Alt+Tab", {kHotkeyAlt, 0x09}, L"Alt+Tab switches between windows"},
        {"Alt+Shift+Tab", {kHotkeyAlt | kHotkeyShift, 0x09}, L"switches between windows"},
        {"Win+L", {kHotkeyWin, 'L'}, L"Win+L locks the computer"},
        {"Alt+F4", {kHotkeyAlt, 0x73}, L"Alt+F4 closes the window in front"},
        {"Alt+Space", {kHotkeyAlt, 0x20}, L"Alt+Space opens the window menu"},
        {"a letter alone", {0, 'A'}, L"A types text"},
        {"a letter with Shift", {kHotkeyShift, 'A'}, L"Shift+A types text"},
        {"a digit alone", {0, '7'}, L"7 types text"},
        {"Enter alone", {0, 0x0D}, L"Enter types text"},
        {"modifiers only", {kHotkeyCtrl | kHotkeyShift, 0}, L"need a key with them"},
        {"a modifier as the key", {kHotkeyCtrl, 0x10}, L"need a key with them"},
        {"a key the text cannot name", {kHotkeyCtrl, 0xBA}, L"That key cannot be the capture key"},
        {"Num Lock", {kHotkeyCtrl, 0x90}, L"That key cannot be the capture key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = HotkeyRefusal(c.hotkey);
        if (!c.says) {
            // When a key is refused against expectation, the reason given is printed; value_or
            // covers the normal case of no refusal.
            EXPECT_EQ(refusal, std::nullopt) << Narrow(refusal.value_or(L""));
            // A key that is taken comes back from its stored text at the next start.
            EXPECT_EQ(ParseHotkey(HotkeyText(c.hotkey)), c.hotkey);
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        // Looks for a fragment, so the sentence around it may be reworded without touching the
        // table.
        EXPECT_NE(refusal->find(c.says), std::wstring::npos) << Narrow(*refusal);
    }
}

TEST(HotkeyChoiceTest, TheLineOnTheKeyInForce) {
    // The flag is false here too, yet no "in use" note appears, so that note must depend on a key
    // being set.
    EXPECT_EQ(CurrentHotkeyLine(std::nullopt, false), L"Now: none");
    EXPECT_EQ(CurrentHotkeyLine(Hotkey{kHotkeyCtrl | kHotkeyShift, kF12}, true),
              L"Now: Ctrl+Shift+F12");
    // False means the key is set but not held by this program, which adds the note after the key's
    // name.
    EXPECT_EQ(CurrentHotkeyLine(Hotkey{0, 0x13}, false), L"Now: Pause, in use by another program");
}

TEST(HotkeyChoiceTest, ChangeMessagesNameTheKey) {
    // The list keeps the returned strings alive for the whole loop, so binding them by reference
    // is valid.
    for (const std::wstring& text : {HotkeyTakenText(L"Ctrl+Alt+F10"),
                                     HotkeyTakenByCopyText(L"Ctrl+Alt+F10"),
                                     HotkeyNotRegisteredText(L"Ctrl+Alt+F10"),
                                     HotkeyNotStoredText(L"Ctrl+Alt+F10")}) {
        EXPECT_NE(text.find(L"Ctrl+Alt+F10"), std::wstring::npos) << Narrow(text);
    }
    // The two "taken" messages must stay distinct: one blames another program, the other a second
    // copy of this one.
    EXPECT_NE(HotkeyTakenText(L"Pause").find(L"another program"), std::wstring::npos);
    EXPECT_NE(HotkeyTakenByCopyText(L"Pause").find(L"another copy of this program uses Pause"),
              std::wstring::npos);
    // An empty name means that no key was chosen and needs a sentence of its own. Position 0
    // requires the message to begin with it.
    EXPECT_EQ(HotkeyNotStoredText(L"").find(L"Having no capture key could not be stored"), 0u);
}

}  // namespace
}  // namespace glint
