// The captures folder command: the system's file manager on the folder the
// next capture goes to, with the last capture of this run selected when it
// lies there and is still there.
#include "capture/captures_folder.h"

#include "capture/capture_folder.h"
#include "capture/capture_naming.h"
#include "platform/full_path.h"
#include "platform/message_box.h"
#include "platform/shell_folder.h"

namespace glint {

namespace {

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

void ShowCapturesFolder(HWND owner, const std::wstring& prefix, const std::wstring& lastSaved) {
    // The folder of every next capture, which the picture viewer lists too.
    const std::wstring named = CapturesFolderOf(prefix);
    unsigned long error = 0;
    const std::wstring folder = FullPathOf(named, error);
    if (folder.empty()) {
        ShowError(owner,
                  L"The folder " + Quoted(named) +
                      L" of the file-name prefix is not a "
                      L"folder name Windows can use.",
                  error);
        return;
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        ShowError(owner,
                  L"The captures go to the folder " + Quoted(folder) +
                      L", which does not exist. Nothing was opened.",
                  ::GetLastError());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ShowError(owner,
                  L"The captures are to go to " + Quoted(folder) +
                      L", which is a file, not a folder. Nothing was opened.",
                  0);
        return;
    }
    if (!lastSaved.empty()) {
        unsigned long ignored = 0;
        const std::wstring last = FullPathOf(lastSaved, ignored);
        // A capture moved or deleted since, or saved elsewhere under an older
        // prefix, leaves the folder to open on its own.
        if (!last.empty() && SamePath(std::wstring(FolderOf(last)), folder) && IsFile(last) &&
            ShowFileInFolder(last) == ERROR_SUCCESS) {
            return;
        }
    }
    if (const unsigned long failed = OpenFolderWindow(owner, folder)) {
        ShowError(owner, L"The folder " + Quoted(folder) + L" could not be opened.", failed);
    }
}

}  // namespace glint
