// System libraries loaded when first needed instead of with the program, from
// the system folder only (never from the current folder).
#pragma once

#include <windows.h>

namespace glint {

// The library, loaded once and kept for the life of the process; null when
// the system has none of that name.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A function of `module` by name, as the type the caller declares for it;
// null when the module or the function is missing.
template <typename Function>
Function SystemFunction(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // GetProcAddress hands back a generic pointer; the caller's type is the
    // function's documented signature.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace glint
