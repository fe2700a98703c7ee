// Messages to the user, with the system's own words for what went wrong.
#pragma once

#include <windows.h>

#include <string>

namespace glint {

// The system's text for an error code, without the trailing line break;
// "error N" when the system has none.
std::wstring SystemErrorText(unsigned long error);

// Shows what failed and, when error is not zero, the system's reason.
void ShowError(HWND owner, const std::wstring& what, unsigned long error);

// Tells the user something that is not a failure.
void ShowNotice(HWND owner, const std::wstring& text);

}  // namespace glint
