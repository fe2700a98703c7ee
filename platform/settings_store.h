// The per-user settings store: text values addressed by application name,
// section and key, kept in the registry under
// HKEY_CURRENT_USER\Software\<application>\<section>.
#pragma once

#include <string>
#include <string_view>

namespace glint {

// Where a part of the program keeps its values: the application's name and
// the section under it.
struct SettingsPlace {
    std::wstring_view application;
    std::wstring_view section;
};

// The registry key of that place, as a user would type it:
// "HKEY_CURRENT_USER\Software\<application>\<section>".
std::wstring SettingsKeyText(SettingsPlace place);

// The stored text, or the default when nothing usable is stored: no key, no
// value, or a value that is not text.
std::wstring ReadSetting(SettingsPlace place, std::wstring_view key, std::wstring_view defaultText);

// Stores the text, creating what is missing. Returns the system error code,
// ERROR_SUCCESS (0) when it was stored.
unsigned long WriteSetting(SettingsPlace place, std::wstring_view key, std::wstring_view text);

// What the user is told when a setting could not be stored: "<what> could not
// be saved for the next start.", or with `holdsNow` ("is used from now on")
// "<what> <holdsNow>, but it could not be saved for the next start."
std::wstring NotStoredText(std::wstring_view what, std::wstring_view holdsNow = {});

// Removes the value. Returns the system error code, ERROR_SUCCESS (0) when
// it is gone or was never there.
unsigned long DeleteSetting(SettingsPlace place, std::wstring_view key);

}  // namespace glint
