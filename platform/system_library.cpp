/*
 * Narrows where the process looks for DLLs, and loads system libraries by a full path built from
 * the system folder.
 */
#include "platform/system_library.h"

#include <string>

namespace glint {

void KeepDllSearchInSystemFolder() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    // kernel32 is in every process already: looking it up loads nothing.
    const auto setDefault = SystemFunction<SetDefaultDllDirectoriesFunction>(
        ::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    ::SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // Zero means failure, and a length that does not fit is the size needed, so the buffer holds
    // no usable path in either case.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return ::LoadLibraryW(path.c_str());
}

}  // namespace glint
