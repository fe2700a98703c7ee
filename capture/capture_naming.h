// How captures are named: the save type, the counter and the time stamp.
// Portable: no Win32 here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// Where the counter stands after the saves done so far: kept by the save
// thread alone, one save after another; unknown until one is saved under a
// counter name.
struct CounterChain {
    bool known = false;
    std::int16_t next = 0;
};

// The counter a capture's names start from: the one shown at the capture;
// but when saves of earlier captures were still under way then, the one the
// last of them left, as the label shows once they are done (while none has
// been saved under a counter name, the one shown).
std::int16_t FirstCounter(std::int16_t shown, bool afterEarlierSaves, const CounterChain& chain);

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

// The extensions of the files a capture is saved as, dot included: one for
// each format the program saves.
inline constexpr std::wstring_view kBmpExtension = L".bmp";
inline constexpr std::wstring_view kPngExtension = L".png";
inline constexpr std::array<std::wstring_view, 2> kCaptureExtensions = {kBmpExtension,
                                                                        kPngExtension};

// prefix + counter text + extension
std::wstring CounterFileName(std::wstring_view prefix, std::wstring_view counterText,
                             std::wstring_view extension);
// prefix + "yymmdd" + "-" + "hhmmss" + extension; from the second name on
// (`suffix` 2, 3, ...) "-2", "-3", ... goes before the extension.
std::wstring TimeStampFileName(std::wstring_view prefix, LocalDate date, LocalTime time,
                               std::wstring_view extension, int suffix = 1);

// Every 16-bit counter value, and the stamped name with its suffixes up to "-999".
inline constexpr std::uint32_t kCounterNames = 65536;
inline constexpr std::uint32_t kMostStampSuffix = 999;

// The names one capture may be saved under, in the order they are tried: no
// capture ever replaces a file, so a name that is taken moves on to the next.
// Counter naming tries every 16-bit counter value once, from the one shown
// on, wrapping from 32767 to -32768; time-stamp naming tries the stamped name,
// then the same with "-2" up to "-999".
class CaptureNames {
public:
    static CaptureNames Counter(std::wstring_view prefix, std::int16_t first,
                                std::wstring_view extension);
    static CaptureNames TimeStamp(std::wstring_view prefix, LocalDate date, LocalTime time,
                                  std::wstring_view extension);

    // How many names there are: 65,536 or 999.
    std::uint32_t Count() const { return count_; }
    std::wstring Name(std::uint32_t index) const;
    // The same name with another extension: the `index`th name in another format.
    std::wstring NameIn(std::uint32_t index, std::wstring_view extension) const;
    std::wstring_view Extension() const { return extension_; }
    // The counter value of a counter name (the first counter for a stamped one).
    std::int16_t CounterAt(std::uint32_t index) const;

private:
    CaptureNames(bool counter, std::wstring_view prefix, std::wstring_view extension);
    bool counter_ = true;
    std::wstring prefix_;
    std::wstring extension_;
    std::int16_t first_ = 0;
    LocalDate date_{};
    LocalTime time_{};
    std::uint32_t count_ = 0;
};

// What became of one try to save under a name.
enum class NameTry {
    Saved,   // the file has that name now
    Taken,   // a file (or folder) of that name exists: try the next
    Failed,  // something else went wrong: stop
};

struct FreeNameResult {
    enum class Outcome {
        Saved,           // under `name`, the `index`th of the names
        EveryNameTaken,  // `name` is the last one tried
        Refused,         // the first name cannot be saved as built; `refusal` says why
        Failed,          // the try of `name` failed
    };
    Outcome outcome = Outcome::Failed;
    std::uint32_t index = 0;
    std::wstring name;
    std::wstring refusal;
};

// Tries the names in order until `tryName` saves under one. The first name
// must pass FileNameProblem, or nothing is tried; a later name that does not
// (a counter that makes a device name, "COM1.bmp") is passed over like a
// taken one. A number, or a stamp's suffix, is taken in every format at
// once: a name is passed over without a try when `exists` finds a file (or
// folder) of the same name with another of kCaptureExtensions, so a
// ZenthaPix0.bmp from an earlier day keeps a PNG capture from ZenthaPix0.png.
FreeNameResult SaveUnderFreeName(const CaptureNames& names,
                                 const std::function<bool(const std::wstring&)>& exists,
                                 const std::function<NameTry(const std::wstring&)>& tryName);

// Why a name cannot be saved as built, or nothing when it can. Path parts
// are how a user chooses the folder ("Shots\Zen", "..\Zen", "D:\Shots\Zen"),
// so separators are fine; refused are characters no file name may hold, in
// any part; a colon anywhere but right after a drive letter (it would write
// into a stream of another file); a part the system silently changes
// (trailing dot or space); and a reserved device name (CON, NUL, COM1, ...
// with any extension) as the last part, which would open a device. Names
// that lead out of the file system are refused whole: the device and NT
// forms "\\.\...", "\\?\..." and "\??\..." (either separator), and a
// GLOBALROOT part, of any case; "\\server\share\..." is a network share
// and stays a folder.
std::optional<std::wstring> FileNameProblem(std::wstring_view name);

// The folder part of a name, without its last separator ("Shots\Zen" of
// "Shots\Zen\0.bmp", "\" of "\0.bmp", "D:" of "D:0.bmp"); empty for a
// name in the current folder.
std::wstring_view FolderOf(std::wstring_view name);

// What comes before the file name, its last separator included ("Shots\" of
// "Shots\Zen0.bmp", "D:" of "D:Zen0.bmp"): the place a file for that name is
// written first. Empty for a name in the current folder.
std::wstring_view DirectoryPartOf(std::wstring_view name);

}  // namespace glint
