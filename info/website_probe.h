// The pure parts of the website command: the probe file through which Windows
// is asked which program opens web pages, the program path read back from the
// lookup, and what the user is told when the page cannot be opened.
// Portable: no Win32 here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace glint {

// One text record: the text in double quotes, then a carriage return and a
// line feed. Only the file's .html extension matters to the lookup.
inline constexpr std::array<std::uint8_t, 18> kProbeContent = {
    '"', '<', 'H', 'T', 'M', 'L', '>', ' ', '<', '\\', 'H', 'T', 'M', 'L', '>', '"', '\r', '\n'};

// The name of one try at a probe file: never an existing file's name when it is
// created exclusively, and another name for every `attempt`.
std::wstring ProbeFileName(std::uint32_t processId, std::uint32_t attempt);

// The program path in the lookup's result buffer: the text up to its
// terminating zero (all of it when there is none) without leading or trailing
// spaces. Spaces inside the path belong to it.
std::wstring ProgramPathFromLookup(std::wstring_view buffer);

// The system error code that tells why a shell call that returned `result`
// (32 or less) failed, for the system's own words; 0 when `result` is success.
unsigned long ShellResultError(std::intptr_t result);

enum class WebsiteProblem {
    NoProgram,        // nothing is associated with .html files
    ProbeNotWritten,  // `detail` is the folder
    LookupFailed,
    LaunchFailed,  // `detail` is the program
};

// The message for a page that could not be opened: what went wrong, the
// system's `reason` when there is one, what the user can do, and the address on
// its own last line so it can be typed in by hand.
std::wstring WebsiteProblemText(WebsiteProblem problem, std::wstring_view detail,
                                std::wstring_view reason, std::wstring_view address);

}  // namespace glint
