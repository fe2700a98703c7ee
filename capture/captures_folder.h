// The captures folder command: the system's file manager on the folder the
// next capture goes to.
#pragma once

#include <windows.h>

#include <string>

namespace glint {

// Opens the folder the captures of `prefix` go to, with `lastSaved` (this
// run's last capture as it was saved, or empty) selected when it lies there
// and is still there; the user is told, with `owner` as the owner, when the
// folder cannot be named, is missing, is a file or cannot be opened.
void ShowCapturesFolder(HWND owner, const std::wstring& prefix, const std::wstring& lastSaved);

}  // namespace glint
