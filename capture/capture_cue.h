// The cue of a hotkey capture: with the game in front, the user sees nothing
// of the capture, so a short sound says it is done (a shutter) or that it
// failed (the system's error sound). Button captures stay silent: the
// thumbnail is their cue. The sound can be turned off; nothing of the cue
// ever shows on the screen, so it never gets into the next capture.
#pragma once

#include <string_view>

#include "platform/settings_store.h"

namespace glint {

// The cue's value in the settings: "On" (the default) or "Off". Written when
// the user changes it.
inline constexpr std::wstring_view kKeyCaptureSound = L"CaptureSound";
inline constexpr std::wstring_view kCaptureSoundOn = L"On";
inline constexpr std::wstring_view kCaptureSoundOff = L"Off";

// Exactly "Off" turns the sound off; nothing stored, "On" or any other text
// is the default, on.
constexpr bool CaptureSoundFromSetting(std::wstring_view stored) {
    return stored != kCaptureSoundOff;
}

class CaptureCue {
public:
    // Reads whether the sound is on.
    explicit CaptureCue(SettingsPlace settings);

    bool SoundOn() const { return soundOn_; }
    // Turns the sound on or off from now on and stores it for the next start;
    // returns the system error when it could not be stored (0 when it was).
    unsigned long SetSoundOn(bool on);

    // A hotkey capture has ended, its file saved or not.
    void HotkeyCaptureEnded(bool saved) const;

private:
    SettingsPlace settings_;
    bool soundOn_ = true;
};

}  // namespace glint
