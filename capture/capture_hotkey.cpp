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

void CaptureCommand::RegisterHotkey() {
    const std::wstring stored = ReadSetting(settings_.application, settings_.section,
                                            kKeyCaptureHotkey, kDefaultCaptureHotkeyText);
    const auto hotkey = CaptureHotkeyFromSetting(stored);
    hotkey_ = hotkey;
    if (!hotkey) return;  // turned off
    // A held key repeats; one capture per press is what the user means.
    hotkeyRegistered_ = ::RegisterHotKey(window_.hwnd(), static_cast<int>(hotkeyId_),
                                         hotkey->modifiers | MOD_NOREPEAT, hotkey->key) != FALSE;
    if (hotkeyRegistered_) return;
    const std::wstring text = HotkeyText(*hotkey);
    const std::wstring told =
        ReadSetting(settings_.application, settings_.section, kKeyCaptureHotkeyTaken, L"");
    if (told == text) return;
    takenHotkeyText_ = text;
    ::PostMessageW(window_.hwnd(), kMsgCaptureHotkeyTaken, 0, 0);
}

void CaptureCommand::UnregisterHotkey() {
    hotkeyPaused_ = false;
    if (!hotkeyRegistered_) return;
    ::UnregisterHotKey(window_.hwnd(), static_cast<int>(hotkeyId_));
    hotkeyRegistered_ = false;
}

bool CaptureCommand::HandleMessage(UINT message, WPARAM wParam) {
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
    // Remembered first: this notice is given once for this key, not at every start.
    WriteSetting(settings_.application, settings_.section, kKeyCaptureHotkeyTaken, text);
    ShowNotice(window_.hwnd(), HotkeyTakenNotice(text, SettingsKeyText(settings_)));
}

}  // namespace glint
