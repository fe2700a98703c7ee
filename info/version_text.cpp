#include "info/version_text.h"

namespace glint {

std::wstring VersionText(const VersionNumbers& version) {
    // to_wstring of an unsigned number has no sign, padding or grouping, and
    // does not depend on the locale.
    return L"Version " + std::to_wstring(version.majorNumber) + L"." +
           std::to_wstring(version.minorNumber) + L"." + std::to_wstring(version.revision);
}

}  // namespace glint
