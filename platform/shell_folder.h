// Showing a folder in the system's file manager. shell32.dll and ole32.dll
// are loaded the first time, not with the program.
#pragma once

#include <windows.h>

#include <string>

namespace glint {

// Opens the file manager on `folder`, a full path, as the folder's own
// "open" command does. Returns the system error code, 0 when it opened.
unsigned long OpenFolderWindow(HWND owner, const std::wstring& folder);

// Opens the file manager on the folder that holds `file`, a full path, with
// the file selected. Returns the system error code (or the shell's HRESULT),
// 0 when it opened.
unsigned long ShowFileInFolder(const std::wstring& file);

// The user's Pictures folder, a full path; empty when the system cannot
// name it.
std::wstring PicturesFolder();

}  // namespace glint
