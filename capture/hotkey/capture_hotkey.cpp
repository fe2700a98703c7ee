// The capture hotkey: registered at start from the settings, unregistered at
// close; a press runs the same capture as the Capture button but leaves the
// window that was in front (the game) in front, with the keyboard. Changed
// while the program runs, the new key is held and stored before the old one
// is let go, so the user is never left with no key, or with one that does
// not come back at the next start.
#include "capture/hotkey/capture_hotkey.h"

#include <utility>

#include "platform/form.h"
#include "platform/message_box.h"

namespace glint {

static_assert(kHotkeyAlt == MOD_ALT && kHotkeyCtrl == MOD_CONTROL && kHotkeyShift == MOD_SHIFT &&
              kHotkeyWin == MOD_WIN);

namespace {

// The key as the property holds it; never zero, which means no property.
HANDLE PropertyValue(const Hotkey& hotkey) {
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>((hotkey.modifiers << 16) | hotkey.key));
}

struct CopySearch {
    HANDLE value;
    bool found = false;
};

BOOL CALLBACK FindCopyHolding(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<CopySearch*>(param);
    DWORD pid = 0;
    if (!::GetWindowThreadProcessId(hwnd, &pid) || pid == ::GetCurrentProcessId()) return TRUE;
    if (::GetPropW(hwnd, kHotkeyProperty) != search.value) return TRUE;
    search.found = true;
    return FALSE;
}

// Whether a running copy of this program holds the key.
bool CopyHolds(const Hotkey& hotkey) {
    CopySearch search{PropertyValue(hotkey)};
    ::EnumWindows(FindCopyHolding, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

CaptureHotkey::CaptureHotkey(const Form& window, SettingsPlace settings)
    : window_(window), settings_(settings) {}

void CaptureHotkey::Register() {
    const std::wstring stored =
        ReadSetting(settings_, kKeyCaptureHotkey, kDefaultCaptureHotkeyText);
    const auto hotkey = CaptureHotkeyFromSetting(stored);
    hotkey_ = hotkey;
    if (!hotkey) return;  // turned off
    unsigned long error = 0;
    registered_ = Hold(*hotkey, id_, error);
    if (!registered_) NoteTaken(*hotkey, true);
}

void CaptureHotkey::NoteTaken(const Hotkey& hotkey, bool onceOnly) {
    const std::wstring text = HotkeyText(hotkey);
    takenByCopy_ = CopyHolds(hotkey);
    if (onceOnly && !takenByCopy_) {
        const std::wstring told = ReadSetting(settings_, kKeyCaptureHotkeyTaken, L"");
        if (told == text) return;
    }
    takenText_ = text;
    ::PostMessageW(window_.hwnd(), kMsgCaptureHotkeyTaken, 0, 0);
}

bool CaptureHotkey::Hold(const Hotkey& hotkey, WPARAM id, unsigned long& error) {
    const HWND window = window_.hwnd();
    // Named before it is registered, so a copy starting at the same moment
    // that finds the key taken also finds who took it.
    ::SetPropW(window, kHotkeyProperty, PropertyValue(hotkey));
    ::SetLastError(ERROR_SUCCESS);
    // A held key repeats; one capture per press is what the user means.
    if (::RegisterHotKey(window, static_cast<int>(id), hotkey.modifiers | MOD_NOREPEAT,
                         hotkey.key)) {
        return true;
    }
    error = ::GetLastError();
    NameHeld();  // the key held before, if any, is named again
    return false;
}

void CaptureHotkey::NameHeld() {
    if (registered_ && hotkey_) {
        ::SetPropW(window_.hwnd(), kHotkeyProperty, PropertyValue(*hotkey_));
    } else {
        ::RemovePropW(window_.hwnd(), kHotkeyProperty);
    }
}

void CaptureHotkey::Unregister() {
    paused_ = false;
    if (!registered_) return;
    ::UnregisterHotKey(window_.hwnd(), static_cast<int>(id_));
    registered_ = false;
    NameHeld();
}

HotkeyChange CaptureHotkey::Change(std::optional<Hotkey> chosen) {
    using Outcome = HotkeyChange::Outcome;
    if (chosen) {
        if (auto refusal = HotkeyRefusal(*chosen)) {
            return {Outcome::Refused, std::move(*refusal), 0};
        }
    }
    // The key in force, held (or none chosen): nothing to do. The key in
    // force but held by another program since the start is tried again.
    if (chosen == hotkey_ && (Held() || !chosen)) return {};

    const HWND window = window_.hwnd();
    const WPARAM newId = id_ == kCaptureHotkeyId ? kCaptureHotkeyOtherId : kCaptureHotkeyId;
    const std::wstring text = chosen ? HotkeyText(*chosen) : std::wstring();
    if (chosen) {
        unsigned long error = 0;
        if (!Hold(*chosen, newId, error)) {
            if (error == ERROR_HOTKEY_ALREADY_REGISTERED) {
                return {Outcome::Taken,
                        CopyHolds(*chosen) ? HotkeyTakenByCopyText(text) : HotkeyTakenText(text),
                        0};
            }
            return {Outcome::Failed, HotkeyNotRegisteredText(text), error};
        }
    }
    if (const unsigned long error = WriteSetting(settings_, kKeyCaptureHotkey, text)) {
        if (chosen) {
            ::UnregisterHotKey(window, static_cast<int>(newId));
            NameHeld();
        }
        return {Outcome::Failed, HotkeyNotStoredText(text), error};
    }
    Unregister();  // also one let go for the choosing
    id_ = newId;
    hotkey_ = chosen;
    registered_ = chosen.has_value();
    NameHeld();  // the new key, for a copy started later
    return {Outcome::Changed, {}, 0};
}

void CaptureHotkey::Pause(bool paused) {
    const HWND window = window_.hwnd();
    if (paused) {
        if (!registered_) return;
        ::UnregisterHotKey(window, static_cast<int>(id_));
        registered_ = false;
        paused_ = true;
        NameHeld();
        return;
    }
    if (!paused_ || !hotkey_) return;
    paused_ = false;
    unsigned long error = 0;
    registered_ = Hold(*hotkey_, id_, error);
    // Another program (or another copy) took it in the meantime: told as at
    // the start, but even when told before.
    if (!registered_) NoteTaken(*hotkey_, false);
}

HotkeyMessage CaptureHotkey::HandleMessage(UINT message, WPARAM wParam) {
    if (message == WM_HOTKEY && wParam == id_) return HotkeyMessage::Pressed;
    if (message == kMsgCaptureHotkeyTaken) {
        TellTaken();
        return HotkeyMessage::Handled;
    }
    return HotkeyMessage::NotMine;
}

void CaptureHotkey::TellTaken() {
    if (takenText_.empty()) return;
    const std::wstring text = std::exchange(takenText_, std::wstring());
    if (takenByCopy_) {
        // Told at every start of a second copy: it is this program's own key.
        ShowNotice(window_.hwnd(), HotkeyTakenByCopyNotice(text));
        return;
    }
    // Remembered first: this notice is given once for this key, not at every start.
    WriteSetting(settings_, kKeyCaptureHotkeyTaken, text);
    ShowNotice(window_.hwnd(), HotkeyTakenNotice(text, SettingsKeyText(settings_)));
}

}  // namespace glint
