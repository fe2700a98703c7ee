// The few desktop-composition calls the program makes. dwmapi.dll is loaded
// on the first of them, not with the program: start-up does not pay for a
// library that only a capture uses.
#pragma once

#include <windows.h>

namespace glint::dwm {

// Turns the minimise and restore animations of `window` off or on again.
void SetTransitionsDisabled(HWND window, bool disabled);

// Whether the desktop's composition keeps `window` off the screen (a window
// of another virtual desktop, a suspended app); false where it cannot say.
bool IsCloaked(HWND window);

// Waits for the next composed frame, where the desktop composes; returns at
// once where it does not (or where there is no dwmapi.dll).
void FlushIfComposed();

}  // namespace glint::dwm
