/*
 * Keeps the sound switch in memory beside its stored setting, and picks the sound that ends a
 * hotkey capture.
 */
#include "capture/capture_cue.h"

#include "platform/sound.h"
#include "resources/resource_ids.h"

namespace glint {

CaptureCue::CaptureCue(SettingsPlace settings)
    : settings_(settings),
      soundOn_(CaptureSoundFromSetting(ReadSetting(settings, kKeyCaptureSound, kCaptureSoundOn))) {}

unsigned long CaptureCue::SetSoundOn(bool on) {
    // Set before the write, so the choice holds for this run even when storing it fails.
    soundOn_ = on;
    return WriteSetting(settings_, kKeyCaptureSound, on ? kCaptureSoundOn : kCaptureSoundOff);
}

void CaptureCue::HotkeyCaptureEnded(bool saved) const {
    if (!soundOn_) return;
    if (saved) {
        sound::PlayResource(IDR_SHUTTER_WAV);
    } else {
        sound::PlayError();
    }
}

}  // namespace glint
