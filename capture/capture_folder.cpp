#include "capture/capture_folder.h"

#include "capture/capture_naming.h"

namespace glint {

std::wstring CapturesFolderOf(std::wstring_view prefix) {
    // A counter stands for whatever follows the prefix: it holds no separator.
    const std::wstring folder(DirectoryPartOf(std::wstring(prefix) + L"0"));
    return folder.empty() ? L"." : folder;
}

}  // namespace glint
