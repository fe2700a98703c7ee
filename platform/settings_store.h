// The per-user settings store: text values addressed by application name,
// section and key, kept in the registry under
// HKEY_CURRENT_USER\Software\<application>\<section>.
#pragma once

#include <string>
#include <string_view>

namespace glint {

// The stored text, or the default when nothing usable is stored: no key, no
// value, or a value that is not text.
std::wstring ReadSetting(std::wstring_view application, std::wstring_view section,
                         std::wstring_view key, std::wstring_view defaultText);

// Stores the text, creating what is missing. Returns the system error code,
// ERROR_SUCCESS (0) when it was stored.
unsigned long WriteSetting(std::wstring_view application, std::wstring_view section,
                           std::wstring_view key, std::wstring_view text);

}  // namespace glint
