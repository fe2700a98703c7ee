/*
 * Calls desktop-composition functions through pointers found at run time, so a missing one makes a
 * call do nothing instead of failing. The first call that reaches Dwm() fills one table of
 * pointers, and later calls share it. Each public function tests the pointers it needs before it
 * calls through them.
 */
#include "platform/dwm.h"

#include <dwmapi.h>

#include "platform/system_library.h"

namespace glint::dwm {

namespace {

using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using GetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
using IsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);
using FlushFn = HRESULT(WINAPI*)();

// A null pointer means the function was not found; each is tested on its own, since one may be
// there without another.
struct Library {
    SetWindowAttributeFn setWindowAttribute = nullptr;
    GetWindowAttributeFn getWindowAttribute = nullptr;
    IsCompositionEnabledFn isCompositionEnabled = nullptr;
    FlushFn flush = nullptr;
};

// Loaded once, kept for the life of the process.
const Library& Dwm() {
    // The language runs this initialiser once, even when two threads arrive together: the second
    // waits for the finished table.
    static const Library library = [] {
        Library loaded;
        HMODULE module = LoadSystemLibrary(L"dwmapi.dll");
        loaded.setWindowAttribute =
            SystemFunction<SetWindowAttributeFn>(module, "DwmSetWindowAttribute");
        loaded.getWindowAttribute =
            SystemFunction<GetWindowAttributeFn>(module, "DwmGetWindowAttribute");
        loaded.isCompositionEnabled =
            SystemFunction<IsCompositionEnabledFn>(module, "DwmIsCompositionEnabled");
        loaded.flush = SystemFunction<FlushFn>(module, "DwmFlush");
        return loaded;
    }();
    return library;
}

}  // namespace

void SetTransitionsDisabled(HWND window, bool disabled) {
    if (!Dwm().setWindowAttribute) return;
    const BOOL value = disabled ? TRUE : FALSE;
    Dwm().setWindowAttribute(window, DWMWA_TRANSITIONS_FORCEDISABLED, &value, sizeof value);
}

bool IsCloaked(HWND window) {
    // DWMWA_CLOAKED, from Windows 8 on; older systems refuse the attribute.
    constexpr DWORD kCloaked = 14;
    // Zero unless the call fills it in, so a refused attribute reads as not cloaked.
    DWORD cloaked = 0;
    return Dwm().getWindowAttribute &&
           SUCCEEDED(Dwm().getWindowAttribute(window, kCloaked, &cloaked, sizeof cloaked)) &&
           cloaked != 0;
}

void FlushIfComposed() {
    BOOL composed = FALSE;
    if (Dwm().isCompositionEnabled && SUCCEEDED(Dwm().isCompositionEnabled(&composed)) &&
        composed && Dwm().flush) {
        Dwm().flush();
    }
}

}  // namespace glint::dwm
