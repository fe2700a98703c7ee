// The system-wide capture hotkey of the main window, and the messages the
// capture command posts to it.
#pragma once

#include <windows.h>

namespace glint {

inline constexpr WPARAM kCaptureHotkeyId = 1;
// The id a new key is held under while the old one is still held.
inline constexpr WPARAM kCaptureHotkeyOtherId = 2;
// Posted at start when the hotkey is taken, so the notice comes once the
// window is on the screen.
inline constexpr UINT kMsgCaptureHotkeyTaken = WM_APP + 1;
// Posted when the main window is activated with messages held back while the
// game was in front, so they come once the window is in front.
inline constexpr UINT kMsgTellHeldMessages = WM_APP + 2;
// Posted by the save thread when saves are done, so they are told in press
// order on the window's thread.
inline constexpr UINT kMsgSavesDone = WM_APP + 14;

// The property on the main window of each running copy that names the key it
// holds, so another copy that finds the key taken can tell the user why.
inline constexpr wchar_t kHotkeyProperty[] = L"GlintCaptureHotkey";

}  // namespace glint
