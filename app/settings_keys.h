// Names, defaults and text forms of everything the program keeps in the
// per-user settings store. Portable: no Win32 here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "info/application_title.h"

namespace glint {

// The settings are kept under the application's title (kApplicationTitle).
inline constexpr std::wstring_view kSettingsSection = L"Settings";

inline constexpr std::wstring_view kKeyLastCaption = L"LastCaption";
inline constexpr std::wstring_view kKeyLastSaveType = L"LastSaveType";
inline constexpr std::wstring_view kDefaultCaption = L"ZenthaPix";
inline constexpr std::wstring_view kDefaultSaveType = L"Incremental";

// The program's icon in the notification area: exactly "On" shows it; "Off",
// nothing stored or any other text leaves it out. Written when changed.
inline constexpr std::wstring_view kKeyNotificationArea = L"NotificationArea";
inline constexpr std::wstring_view kNotificationAreaOn = L"On";
inline constexpr std::wstring_view kNotificationAreaOff = L"Off";
inline bool NotificationAreaFromSetting(std::wstring_view text) {
    return text == kNotificationAreaOn;
}

// The capture hotkey's values (CaptureHotkey, CaptureHotkeyTaken) belong to
// the capture command: capture/hotkey/hotkey_text.h; so does the sound of
// hotkey captures (CaptureSound): capture/capture_cue.h.

// Written at every close in this order; never read back.
inline constexpr std::array<std::wstring_view, 4> kGeometryKeys = {L"MainLeft", L"MainTop",
                                                                   L"MainWidth", L"MainHeight"};

// The text of one geometry value: a single-precision number of twips. Whole
// numbers are plain digits with a leading minus when negative; other values
// (only possible where a pixel is not a whole number of twips) carry at most
// seven significant digits, with no exponent and no trailing zeros.
std::wstring GeometryText(float twips);

}  // namespace glint
