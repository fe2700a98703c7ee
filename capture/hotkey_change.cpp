// Changing the capture hotkey while the program runs: the new key is held
// and stored before the old one is let go, so the user is never left with
// no key, or with one that does not come back at the next start.
#include "capture/capture_command.h"
#include "capture/hotkey_text.h"

namespace glint {

HotkeyChange CaptureCommand::ChangeHotkey(std::optional<Hotkey> chosen) {
    using Outcome = HotkeyChange::Outcome;
    if (chosen) {
        if (auto refusal = HotkeyRefusal(*chosen)) {
            return {Outcome::Refused, std::move(*refusal), 0};
        }
    }
    // The key in force, held (or none chosen): nothing to do. The key in
    // force but held by another program since the start is tried again.
    if (chosen == hotkey_ && (HotkeyHeld() || !chosen)) return {};

    const HWND window = window_.hwnd();
    const WPARAM newId = hotkeyId_ == kCaptureHotkeyId ? kCaptureHotkeyOtherId : kCaptureHotkeyId;
    const std::wstring text = chosen ? HotkeyText(*chosen) : std::wstring();
    if (chosen) {
        unsigned long error = 0;
        if (!HoldHotkey(*chosen, newId, error)) {
            if (error == ERROR_HOTKEY_ALREADY_REGISTERED) {
                return {Outcome::Taken,
                        CopyHolds(*chosen) ? HotkeyTakenByCopyText(text) : HotkeyTakenText(text), 0};
            }
            return {Outcome::Failed, HotkeyNotRegisteredText(text), error};
        }
    }
    if (const unsigned long error = WriteSetting(settings_.application, settings_.section,
                                                 kKeyCaptureHotkey, text)) {
        if (chosen) {
            ::UnregisterHotKey(window, static_cast<int>(newId));
            NameHeldHotkey();
        }
        return {Outcome::Failed, HotkeyNotStoredText(text), error};
    }
    UnregisterHotkey();  // also one let go for the choosing
    hotkeyId_ = newId;
    hotkey_ = chosen;
    hotkeyRegistered_ = chosen.has_value();
    NameHeldHotkey();  // the new key, for a copy started later
    return {Outcome::Changed, {}, 0};
}

void CaptureCommand::PauseHotkey(bool paused) {
    const HWND window = window_.hwnd();
    if (paused) {
        if (!hotkeyRegistered_) return;
        ::UnregisterHotKey(window, static_cast<int>(hotkeyId_));
        hotkeyRegistered_ = false;
        hotkeyPaused_ = true;
        NameHeldHotkey();
        return;
    }
    if (!hotkeyPaused_ || !hotkey_) return;
    hotkeyPaused_ = false;
    unsigned long error = 0;
    hotkeyRegistered_ = HoldHotkey(*hotkey_, hotkeyId_, error);
    // Another program (or another copy) took it in the meantime: told as at
    // the start, but even when told before.
    if (!hotkeyRegistered_) NoteHotkeyTaken(*hotkey_, false);
}

}  // namespace glint
