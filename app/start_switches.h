// What the program is told on its command line, and the command line it
// leaves for the start with Windows. Switches exist only for what the system
// starts: /tray (the window hidden, the icon in the notification area) and
// /in "<folder>" (the folder the captures go to, made the current folder
// before anything else). Portable: no Win32 here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "info/application_title.h"

namespace glint {

struct StartSwitches {
    bool tray = false;
    std::optional<std::wstring> folder;  // after /in
    // Words that are no switch of the program, or /in without its folder, as
    // they were written: they change nothing, and the user is told.
    std::vector<std::wstring> unknown;
};

// The switches of `arguments`, the command line after the program's own
// name. Switches are read in any case; a word in double quotes may hold
// spaces (a folder cannot hold a double quote, so there is no escape).
StartSwitches ParseStartSwitches(std::wstring_view arguments);

// The command line the start with Windows runs: `"<program>" /tray /in
// "<folder>"`. A folder that ends in a backslash (a drive's root) keeps it.
std::wstring StartCommandLine(std::wstring_view program, std::wstring_view folder);

// Whether two full paths name one folder as the system compares them: case
// does not count (ASCII letters only: the comparison of other letters is the
// system's), nor one trailing backslash.
bool SameFolder(std::wstring_view a, std::wstring_view b);

// The start with Windows: the value's name under the per-user Run key
// (HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run).
inline constexpr std::wstring_view kRunKeyPlace = L"Microsoft\\Windows\\CurrentVersion";
inline constexpr std::wstring_view kRunKeySection = L"Run";
inline constexpr std::wstring_view kRunValueName = L"Glint";

// The folder under the user's Pictures that the installer makes for the
// captures: a start with Windows may make it again when it is missing.
inline constexpr std::wstring_view kOwnCapturesFolder = L"Glint";

}  // namespace glint
