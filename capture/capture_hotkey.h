// The system-wide capture hotkey of the main window.
#pragma once

#include <windows.h>

namespace glint {

inline constexpr WPARAM kCaptureHotkeyId = 1;
// The id a new key is held under while the old one is still held.
inline constexpr WPARAM kCaptureHotkeyOtherId = 2;
// Posted at start when the hotkey is taken, so the notice comes once the
// window is on the screen.
inline constexpr UINT kMsgCaptureHotkeyTaken = WM_APP + 1;

}  // namespace glint
