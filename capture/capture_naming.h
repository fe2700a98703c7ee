// How captures are named: the save type, the counter and the time stamp.
// Portable: no Win32 here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glint {

inline constexpr std::wstring_view kIncremental = L"Incremental";
inline constexpr std::wstring_view kTimeStamp = L"Time Stamp";

// Exactly "Incremental", same case, nothing more, selects counter naming.
bool IsIncremental(std::wstring_view saveType);
// "Incremental" becomes "Time Stamp"; anything else becomes "Incremental".
std::wstring ToggledSaveType(std::wstring_view saveType);

// The counter caption as a 16-bit number. The program only ever shows whole
// numbers in range; anything else reads as 0 rather than failing.
std::int16_t ParseCounter(std::wstring_view text);
// Decimal, no leading zeros, no plus sign.
std::wstring CounterText(std::int16_t value);
// One more, wrapping from 32767 to -32768.
std::int16_t NextCounter(std::int16_t value);

struct LocalDate {
    int year;   // e.g. 2026
    int month;  // 1..12
    int day;    // 1..31
};

struct LocalTime {
    int hour;  // 0..23
    int minute;
    int second;
};

// prefix + counter text + ".bmp"
std::wstring CounterFileName(std::wstring_view prefix, std::wstring_view counterText);
// prefix + "yymmdd" + "-" + "hhmmss" + ".bmp"
std::wstring TimeStampFileName(std::wstring_view prefix, LocalDate date, LocalTime time);

// Why a name cannot be saved as built, or nothing when it can. Path parts
// are how a user chooses the folder ("Shots\Zen", "..\Zen", "D:\Shots\Zen"),
// so separators are fine; refused are characters no file name may hold, in
// any part; a colon anywhere but right after a drive letter (it would write
// into a stream of another file); a part the system silently changes
// (trailing dot or space); and a reserved device name (CON, NUL, COM1, ...
// with any extension) as the last part, which would open a device.
std::optional<std::wstring> FileNameProblem(std::wstring_view name);

// The folder part of a name, without its last separator ("Shots\Zen" of
// "Shots\Zen\0.bmp", "\" of "\0.bmp", "D:" of "D:0.bmp"); empty for a
// name in the current folder.
std::wstring_view FolderOf(std::wstring_view name);

}  // namespace glint
