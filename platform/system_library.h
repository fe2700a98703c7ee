// System libraries loaded when first needed instead of with the program, from
// the system folder only (never from the current folder).
#pragma once

#include <windows.h>

namespace glint {

// Limits where the process looks for DLLs to the system folder, so that a DLL
// saved beside the program (a Downloads folder holds whatever the browser put
// there) is never loaded in place of a system one, by this program or by the
// system's own code that loads a DLL by its bare name. Called first, before
// anything can load a DLL. Windows 7 without its KB2533623 update lacks the
// call; there the current folder at least leaves the search.
void KeepDllSearchInSystemFolder();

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
