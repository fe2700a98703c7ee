// The product's web page, which the Help menu's website item opens.
// Portable: no Win32 here.
#pragma once

#include <string_view>

namespace glint {

// The one place the address is written. A reserved .example name until the
// product has a site of its own, so that no stranger's site is ever opened.
inline constexpr std::wstring_view kWebsiteAddress = L"https://www.bramblegate.example/";

}  // namespace glint
