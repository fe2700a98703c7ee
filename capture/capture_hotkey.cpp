// The capture hotkey: registered at start from the settings, unregistered at
// close; a press runs the same capture as the Capture button but leaves the
// window that was in front (the game) in front, with the keyboard.
#include <utility>

#include "capture/capture_command.h"
#include "capture/capture_hotkey.h"
#include "capture/hotkey_text.h"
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

}  // namespace

bool CaptureCommand::CopyHolds(const Hotkey& hotkey) {
    CopySearch search{PropertyValue(hotkey)};
    ::EnumWindows(FindCopyHolding, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CaptureCommand::RegisterHotkey() {
    const std::wstring stored = ReadSetting(settings_.application, settings_.section,
                                            kKeyCaptureHotkey, kDefaultCaptureHotkeyText);
    const auto hotkey = CaptureHotkeyFromSetting(stored);
    hotkey_ = hotkey;
    if (!hotkey) return;  // turned off
    unsigned long error = 0;
    hotkeyRegistered_ = HoldHotkey(*hotkey, hotkeyId_, error);
    if (!hotkeyRegistered_) NoteHotkeyTaken(*hotkey, true);
}

void CaptureCommand::NoteHotkeyTaken(const Hotkey& hotkey, bool onceOnly) {
    const std::wstring text = HotkeyText(hotkey);
    takenByCopy_ = CopyHolds(hotkey);
    if (onceOnly && !takenByCopy_) {
        const std::wstring told =
            ReadSetting(settings_.application, settings_.section, kKeyCaptureHotkeyTaken, L"");
        if (told == text) return;
    }
    takenHotkeyText_ = text;
    ::PostMessageW(window_.hwnd(), kMsgCaptureHotkeyTaken, 0, 0);
}

bool CaptureCommand::HoldHotkey(const Hotkey& hotkey, WPARAM id, unsigned long& error) {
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
    NameHeldHotkey();  // the key held before, if any, is named again
    return false;
}

void CaptureCommand::NameHeldHotkey() {
    if (hotkeyRegistered_ && hotkey_) {
        ::SetPropW(window_.hwnd(), kHotkeyProperty, PropertyValue(*hotkey_));
    } else {
        ::RemovePropW(window_.hwnd(), kHotkeyProperty);
    }
}

void CaptureCommand::UnregisterHotkey() {
    hotkeyPaused_ = false;
    if (!hotkeyRegistered_) return;
    ::UnregisterHotKey(window_.hwnd(), static_cast<int>(hotkeyId_));
    hotkeyRegistered_ = false;
    NameHeldHotkey();
}

bool CaptureCommand::HandleHotkeyMessage(UINT message, WPARAM wParam) {
    if (message == WM_HOTKEY && wParam == hotkeyId_) {
        Press(Start::Hotkey);
        return true;
    }
    if (message == kMsgCaptureHotkeyTaken) {
        TellHotkeyTaken();
        return true;
    }
    return false;
}

void CaptureCommand::TellHotkeyTaken() {
    if (takenHotkeyText_.empty()) return;
    const std::wstring text = std::exchange(takenHotkeyText_, std::wstring());
    if (takenByCopy_) {
        // Told at every start of a second copy: it is this program's own key.
        ShowNotice(window_.hwnd(), HotkeyTakenByCopyNotice(text));
        return;
    }
    // Remembered first: this notice is given once for this key, not at every start.
    WriteSetting(settings_.application, settings_.section, kKeyCaptureHotkeyTaken, text);
    ShowNotice(window_.hwnd(), HotkeyTakenNotice(text, SettingsKeyText(settings_)));
}

}  // namespace glint
