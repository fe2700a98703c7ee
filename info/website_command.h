// The website command: opens the product's web page in the program that
// Windows associates with .html documents.
#pragma once

#include <windows.h>

namespace glint {

// Runs the command; a failure is told in a message owned by `owner`.
void RunWebsiteCommand(HWND owner);

}  // namespace glint
