/*
 * Asks the Windows shell to open a folder, to show a file selected in its folder, and to name the
 * Pictures folder. The functions behind the first two are looked up on first use and kept in one
 * shared table. An entry stays null when its library or function is missing, so callers test it
 * before calling. Failures come back as codes or an empty path for the caller to report.
 */
#include "platform/shell_folder.h"

// After windows.h, whose types they use.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/system_library.h"

namespace glint {

namespace {

struct Shell {
    using ShellExecuteExFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
    using ILCreateFromPathFn = PIDLIST_ABSOLUTE(WINAPI*)(PCWSTR);
    using ILFreeFn = void(WINAPI*)(PIDLIST_RELATIVE);
    using OpenAndSelectFn = HRESULT(WINAPI*)(PCIDLIST_ABSOLUTE, UINT, PCUITEMID_CHILD_ARRAY, DWORD);
    using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
    ShellExecuteExFn shellExecuteEx = nullptr;
    ILCreateFromPathFn createFromPath = nullptr;
    ILFreeFn free = nullptr;
    OpenAndSelectFn openAndSelect = nullptr;
    CoInitializeExFn coInitializeEx = nullptr;
};

// The table is filled on the first call and shared by later ones; C++ runs the initialization of a
// local static once even when threads race for it.
const Shell& ShellFunctions() {
    static const Shell shell = [] {
        HMODULE shell32 = LoadSystemLibrary(L"shell32.dll");
        HMODULE ole32 = LoadSystemLibrary(L"ole32.dll");
        return Shell{
            SystemFunction<Shell::ShellExecuteExFn>(shell32, "ShellExecuteExW"),
            SystemFunction<Shell::ILCreateFromPathFn>(shell32, "ILCreateFromPathW"),
            SystemFunction<Shell::ILFreeFn>(shell32, "ILFree"),
            SystemFunction<Shell::OpenAndSelectFn>(shell32, "SHOpenFolderAndSelectItems"),
            SystemFunction<Shell::CoInitializeExFn>(ole32, "CoInitializeEx"),
        };
    }();
    return shell;
}

// The shell's folder views are COM objects: the user-interface thread joins
// a single-threaded apartment once, and stays in it for the program's life.
bool ComReady(const Shell& shell) {
    // The join happens once, on whichever thread gets here first. An apartment belongs to its
    // thread, so later calls must come from that same thread.
    static const bool ready = [&] {
        if (!shell.coInitializeEx) return false;
        const HRESULT result =
            shell.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // Joined before, in another apartment kind: the shell copes with both.
        return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
    }();
    return ready;
}

}  // namespace

unsigned long OpenFolderWindow(HWND owner, const std::wstring& folder) {
    const Shell& shell = ShellFunctions();
    if (!shell.shellExecuteEx) return ERROR_MOD_NOT_FOUND;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The program tells the user itself what went wrong.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = L"open";
    info.lpFile = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    ::SetLastError(ERROR_SUCCESS);
    if (shell.shellExecuteEx(&info)) return ERROR_SUCCESS;
    const DWORD error = ::GetLastError();
    // The last error was cleared before the call, so zero here means the shell failed without
    // giving a reason. Some nonzero code must still go back, because zero tells the caller that
    // the folder opened.
    return error ? error : ERROR_NO_ASSOCIATION;
}

unsigned long ShowFileInFolder(const std::wstring& file) {
    const Shell& shell = ShellFunctions();
    if (!shell.createFromPath || !shell.free || !shell.openAndSelect) return ERROR_MOD_NOT_FOUND;
    if (!ComReady(shell)) return static_cast<unsigned long>(CO_E_NOTINITIALIZED);
    PIDLIST_ABSOLUTE item = shell.createFromPath(file.c_str());
    if (!item) return ERROR_FILE_NOT_FOUND;
    // No children: the item itself is selected in the folder that holds it.
    const HRESULT result = shell.openAndSelect(item, 0, nullptr, 0);
    // Freed before the result is looked at, so the item list is released whether or not the window
    // opened.
    shell.free(item);
    return SUCCEEDED(result) ? ERROR_SUCCESS : static_cast<unsigned long>(result);
}

std::wstring PicturesFolder() {
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    const auto getFolderPath =
        SystemFunction<GetFolderPathFn>(LoadSystemLibrary(L"shell32.dll"), "SHGetFolderPathW");
    // SHGetFolderPathW is given no buffer size; it expects room for MAX_PATH characters.
    wchar_t path[MAX_PATH] = {};
    if (!getFolderPath ||
        FAILED(getFolderPath(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    return path;
}

}  // namespace glint
