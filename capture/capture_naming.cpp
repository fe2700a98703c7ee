/*
 * Builds the names a capture can be saved under, checks them, and walks them until one is free. A
 * CaptureNames value is a numbered list whose entries are computed on demand from the prefix, the
 * first counter or the stamp, and the extension. SaveUnderFreeName steps through that list, puts a
 * name through FileNameProblem, then asks the caller's callbacks what exists and whether the save
 * worked, so the code here touches no disk itself. The path helpers split names as plain text, and
 * nothing is kept between calls.
 */
#include "capture/capture_naming.h"

#include <array>
#include <cwctype>

namespace glint {

bool IsIncremental(std::wstring_view saveType) { return saveType == kIncremental; }

std::wstring ToggledSaveType(std::wstring_view saveType) {
    return std::wstring(IsIncremental(saveType) ? kTimeStamp : kIncremental);
}

// Empty text, a lone sign, a space or other non-digit, and a value out of range all give 0, so the
// caller cannot tell them from a real "0".
std::int16_t ParseCounter(std::wstring_view text) {
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (i == text.size()) return 0;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return 0;
        value = value * 10 + (text[i] - L'0');
        // Checked after each digit, so a long run of digits cannot overflow value. 32768 itself
        // must pass here because the sign is applied later: "-32768" is in range, while "32768" is
        // turned to 0 below.
        if (value > 32768) return 0;
    }
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return 0;
    return static_cast<std::int16_t>(value);
}

std::wstring CounterText(std::int16_t value) { return std::to_wstring(value); }

std::int16_t NextCounter(std::int16_t value) {
    // Added as unsigned, where wrapping is well defined: 32767 becomes 0x8000, read back as
    // -32768, and -1 (0xFFFF) becomes 0.
    const auto bits = static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) + 1u);
    return static_cast<std::int16_t>(bits);
}

std::int16_t FirstCounter(std::int16_t shown, bool afterEarlierSaves, const CounterChain& chain) {
    // With 5 shown and chain.next at 8, a capture behind earlier saves starts at 8; with no
    // earlier saves under way, or the chain not yet known, it starts at 5.
    return afterEarlierSaves && chain.known ? chain.next : shown;
}

std::wstring CounterFileName(std::wstring_view prefix, std::wstring_view counterText,
                             std::wstring_view extension) {
    std::wstring name(prefix);
    name.append(counterText);
    name.append(extension);
    return name;
}

namespace {

void AppendTwoDigits(std::wstring& text, int value) {
    // % keeps the sign of its left side, so 100 is added and the remainder taken again to stay in
    // 0..99: 2026 gives 26, and -1 would give 99.
    const int v = ((value % 100) + 100) % 100;
    text.push_back(static_cast<wchar_t>(L'0' + v / 10));
    text.push_back(static_cast<wchar_t>(L'0' + v % 10));
}

bool IsReservedDeviceName(std::wstring_view name) {
    // The system looks at the part before the first dot, ignoring trailing
    // spaces: "nul.bmp" and "aux .bmp" both open a device.
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    std::wstring upper;
    for (wchar_t c : base) upper.push_back(static_cast<wchar_t>(std::towupper(c)));
    static constexpr std::array<std::wstring_view, 5> kPlain = {L"CON", L"PRN", L"AUX", L"NUL",
                                                                L"CONIN$"};
    for (auto reserved : kPlain) {
        if (upper == reserved) return true;
    }
    if (upper == L"CONOUT$") return true;
    // The length must be exactly four, so COM1 is reserved but COM10 is not; COM0 fails the digit
    // test below.
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT"))) {
        const wchar_t digit = upper[3];
        // Superscript one, two and three count as digits here too.
        return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
               digit == L'\u00B3';
    }
    return false;
}

}  // namespace

std::wstring TimeStampFileName(std::wstring_view prefix, LocalDate date, LocalTime time,
                               std::wstring_view extension, int suffix) {
    // Prefix "Zen" on 7 March 2026 at 09:05:02 gives "Zen260307-090502.bmp", and with suffix 2
    // "Zen260307-090502-2.bmp".
    std::wstring name(prefix);
    AppendTwoDigits(name, date.year);
    AppendTwoDigits(name, date.month);
    AppendTwoDigits(name, date.day);
    name.push_back(L'-');
    AppendTwoDigits(name, time.hour);
    AppendTwoDigits(name, time.minute);
    AppendTwoDigits(name, time.second);
    if (suffix > 1) name.append(L"-" + std::to_wstring(suffix));
    name.append(extension);
    return name;
}

CaptureNames::CaptureNames(bool counter, std::wstring_view prefix, std::wstring_view extension)
    : counter_(counter),
      prefix_(prefix),
      extension_(extension),
      count_(counter ? kCounterNames : kMostStampSuffix) {}

CaptureNames CaptureNames::Counter(std::wstring_view prefix, std::int16_t first,
                                   std::wstring_view extension) {
    CaptureNames names(true, prefix, extension);
    names.first_ = first;
    return names;
}

CaptureNames CaptureNames::TimeStamp(std::wstring_view prefix, LocalDate date, LocalTime time,
                                     std::wstring_view extension) {
    CaptureNames names(false, prefix, extension);
    names.date_ = date;
    names.time_ = time;
    return names;
}

std::int16_t CaptureNames::CounterAt(std::uint32_t index) const {
    if (!counter_) return first_;
    // Cutting the sum to 16 bits makes indexes 0 to 65535 yield each counter value once: from
    // 32767 come 32767, -32768, -32767 and so on, ending at 32766.
    const auto bits = static_cast<std::uint16_t>(static_cast<std::uint16_t>(first_) + index);
    return static_cast<std::int16_t>(bits);
}

std::wstring CaptureNames::Name(std::uint32_t index) const { return NameIn(index, extension_); }

std::wstring CaptureNames::NameIn(std::uint32_t index, std::wstring_view extension) const {
    if (counter_) return CounterFileName(prefix_, CounterText(CounterAt(index)), extension);
    // The index counts from 0 and the suffix from 1: index 0 is the plain stamp, index 1 ends in
    // "-2", index 998 in "-999".
    return TimeStampFileName(prefix_, date_, time_, extension, static_cast<int>(index) + 1);
}

namespace {

bool TakenInAnotherFormat(const CaptureNames& names, std::uint32_t index,
                          const std::function<bool(const std::wstring&)>& exists) {
    for (const std::wstring_view extension : kCaptureExtensions) {
        // The capture's own extension is left out: whether that name is free is for tryName to
        // find out when it saves.
        if (extension != names.Extension() && exists(names.NameIn(index, extension))) return true;
    }
    return false;
}

}  // namespace

FreeNameResult SaveUnderFreeName(const CaptureNames& names,
                                 const std::function<bool(const std::wstring&)>& exists,
                                 const std::function<NameTry(const std::wstring&)>& tryName) {
    FreeNameResult result;
    for (std::uint32_t index = 0; index < names.Count(); ++index) {
        // Set before any check, so each way out of the loop reports the name it stopped at.
        result.index = index;
        result.name = names.Name(index);
        if (auto refusal = FileNameProblem(result.name)) {
            // Later names differ from the first only in the number, so a refusal there concerns
            // that number alone. With prefix "COM" from 0, COM0.bmp may be tried, COM1 to COM9 are
            // passed over, and COM10 comes next.
            if (index > 0) continue;
            result.outcome = FreeNameResult::Outcome::Refused;
            result.refusal = std::move(*refusal);
            return result;
        }
        if (TakenInAnotherFormat(names, index, exists)) continue;
        switch (tryName(result.name)) {
            case NameTry::Saved:
                result.outcome = FreeNameResult::Outcome::Saved;
                return result;
            case NameTry::Taken:
                // This leaves only the switch; the loop then goes on to the next index.
                break;
            case NameTry::Failed:
                result.outcome = FreeNameResult::Outcome::Failed;
                return result;
        }
    }
    result.outcome = FreeNameResult::Outcome::EveryNameTaken;
    return result;
}

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool HasDrive(std::wstring_view name) {
    return name.size() >= 2 && name[1] == L':' &&
           ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'));
}

}  // namespace

std::wstring_view FolderOf(std::wstring_view name) {
    std::size_t end = name.size();
    while (end > 0 && !IsSeparator(name[end - 1])) --end;
    if (end == 0) return HasDrive(name) ? name.substr(0, 2) : std::wstring_view();
    // Keep a separator that is the root itself: "\" of "\0.bmp", "D:\" of "D:\0.bmp".
    const std::size_t root = HasDrive(name) ? 3 : 1;
    // For "Shots\0.bmp" end is 6, past the root length of 1, so the separator is dropped and
    // "Shots" remains; for "D:\0.bmp" end is 3, equal to the root, and stays.
    return name.substr(0, end > root ? end - 1 : end);
}

// Unlike FolderOf, the separator is kept, so a file name can be appended directly to the result.
// The view points into the caller's text and must not outlive it.
std::wstring_view DirectoryPartOf(std::wstring_view name) {
    std::size_t end = name.size();
    while (end > 0 && !IsSeparator(name[end - 1])) --end;
    if (end == 0 && HasDrive(name)) return name.substr(0, 2);
    return name.substr(0, end);
}

namespace {

bool IsGlobalRoot(std::wstring_view part) {
    static constexpr std::wstring_view kGlobalRoot = L"GLOBALROOT";
    if (part.size() != kGlobalRoot.size()) return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        // Only a to z are folded, by hand, so the comparison does not depend on the locale.
        const wchar_t c = part[i] >= L'a' && part[i] <= L'z'
                              ? static_cast<wchar_t>(part[i] - L'a' + L'A')
                              : part[i];
        if (c != kGlobalRoot[i]) return false;
    }
    return true;
}

// Whether the name leaves the file system for the system's own namespaces:
// "\\.\" and "\\?\" (with either separator) open devices and paths as
// the system names them inside, "\??\" is that namespace itself, and a
// GLOBALROOT part reaches every device from there. "\\server\share" is a
// network share, a folder like any other.
bool LeadsOutOfTheFileSystem(std::wstring_view name) {
    auto partAt = [&](std::size_t start) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        return name.substr(start, end - start);
    };
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        const std::wstring_view server = partAt(2);
        if (server == L"." || server == L"?") return true;
    }
    if (!name.empty() && IsSeparator(name[0]) && partAt(1) == L"??") return true;
    // An empty part still moves start on by one, so doubled separators cannot stall the loop; it
    // ends once start passes the end of the name.
    for (std::size_t start = 0; start <= name.size();) {
        const std::wstring_view part = partAt(start);
        if (IsGlobalRoot(part)) return true;
        start += part.size() + 1;
    }
    return false;
}

}  // namespace

std::optional<std::wstring> FileNameProblem(std::wstring_view name) {
    if (name.empty()) return L"The file name is empty.";
    // Tested before the characters: the "?" of "\\?\" would otherwise be reported as a forbidden
    // character, which hides the real reason.
    if (LeadsOutOfTheFileSystem(name)) {
        return L"The file-name prefix names a device or a path inside the system "
               L"(\\\\.\\, \\\\?\\, \\??\\ or GLOBALROOT), not a folder; give a folder or a "
               L"network share (\\\\server\\share) instead.";
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c == L':' && !(i == 1 && HasDrive(name))) {
            return L"The file-name prefix holds a colon that does not follow a drive letter; it "
                   L"would write into a stream of another file.";
        }
        if (c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*') {
            return L"The file-name prefix holds a character that file names may not contain "
                   L"(< > \" | ? * or a control character).";
        }
    }
    std::size_t start = HasDrive(name) ? 2 : 0;
    // end runs one past the last character, so the last part is handled as if a separator followed
    // it.
    for (std::size_t end = start; end <= name.size(); ++end) {
        if (end < name.size() && !IsSeparator(name[end])) continue;
        const std::wstring_view part = name.substr(start, end - start);
        const bool last = end == name.size();
        if (last && part.empty()) return L"The name ends with a folder and holds no file name.";
        // Empty parts come from leading or doubled separators and are let through, as are "." and
        // "..", which end in a dot but are ways to choose a folder.
        if (!part.empty() && part != L"." && part != L".." &&
            (part.back() == L'.' || part.back() == L' ')) {
            return L"A file or folder name may not end with a dot or a space.";
        }
        if (last && IsReservedDeviceName(part)) {
            return L"The name is reserved for a device by Windows (such as CON, NUL, COM1 or "
                   L"LPT1).";
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace glint
