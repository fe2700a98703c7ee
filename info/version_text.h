// The version line of the About and Help windows. Portable: no Win32 here.
#pragma once

#include <string>

#include "resources/version.h"

namespace glint {

struct VersionNumbers {
    unsigned majorNumber = 0;
    unsigned minorNumber = 0;
    unsigned revision = 0;
};

// The program's own numbers; the build field of the file version (1.2.0.1)
// is not part of what the windows show.
inline constexpr VersionNumbers kProgramVersion{GLINT_VERSION_MAJOR, GLINT_VERSION_MINOR,
                                                GLINT_VERSION_REVISION};

// "Version " and the three numbers joined by dots, each in plain decimal
// digits: Version 1.2.1.
std::wstring VersionText(const VersionNumbers& version);

}  // namespace glint
