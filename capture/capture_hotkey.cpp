// The capture hotkey: registered at start from the settings, unregistered at
// close; a press runs the same capture as the Capture button but leaves the
// window that was in front (the game) in front, with the keyboard.
#include "capture/capture_hotkey.h"

#include <utility>

#include "app/frmMain.h"
#include "app/settings_keys.h"
#include "capture/hotkey_text.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"

namespace glint {

static_assert(kHotkeyAlt == MOD_ALT && kHotkeyCtrl == MOD_CONTROL && kHotkeyShift == MOD_SHIFT &&
              kHotkeyWin == MOD_WIN);

void frmMain::RegisterCaptureHotkey() {
    const std::wstring stored = ReadSetting(kApplicationTitle, kSettingsSection, kKeyCaptureHotkey,
                                            kDefaultCaptureHotkeyText);
    const auto hotkey = CaptureHotkeyFromSetting(stored);
    if (!hotkey) return;  // turned off
    // A held key repeats; one capture per press is what the user means.
    hotkeyRegistered_ = ::RegisterHotKey(hwnd(), static_cast<int>(kCaptureHotkeyId),
                                         hotkey->modifiers | MOD_NOREPEAT, hotkey->key) != FALSE;
    if (hotkeyRegistered_) return;
    const std::wstring text = HotkeyText(*hotkey);
    const std::wstring told =
        ReadSetting(kApplicationTitle, kSettingsSection, kKeyCaptureHotkeyTaken, L"");
    if (told == text) return;
    takenHotkeyText_ = text;
    ::PostMessageW(hwnd(), kMsgCaptureHotkeyTaken, 0, 0);
}

void frmMain::UnregisterCaptureHotkey() {
    if (!hotkeyRegistered_) return;
    ::UnregisterHotKey(hwnd(), static_cast<int>(kCaptureHotkeyId));
    hotkeyRegistered_ = false;
}

void frmMain::CaptureHotkey_TellTaken() {
    if (takenHotkeyText_.empty()) return;
    const std::wstring text = std::exchange(takenHotkeyText_, std::wstring());
    // Remembered first: this notice is given once for this key, not at every start.
    WriteSetting(kApplicationTitle, kSettingsSection, kKeyCaptureHotkeyTaken, text);
    const std::wstring message =
        L"The capture key " + text +
        L" is in use by another program, so it does not capture here; the Capture button "
        L"works as always.\n\nTo use another key, set the text value \"CaptureHotkey\" under "
        L"HKEY_CURRENT_USER\\Software\\The Bramblegate Screenshot Utility\\Settings (for "
        L"example \"Ctrl+Alt+F11\" or \"Pause\") and start the program again. This notice is "
        L"not shown again for " +
        text + L".";
    ShowNotice(hwnd(), message);
}

void frmMain::CaptureHotkey_Pressed() { RunCaptures(CaptureStart::Hotkey); }

}  // namespace glint
