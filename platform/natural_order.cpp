#include "platform/natural_order.h"

#include <algorithm>

namespace glint {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool Between(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Unicode's simple case folding, for the letters of the blocks the header
// names; every other character stays as it is.
char32_t FoldCase(char32_t c) {
    if (c < 0x80) return Between(c, 'A', 'Z') ? c + 0x20 : c;
    // Latin-1: the capitals but the multiplication sign; the micro sign is mu.
    if (c == 0xB5) return 0x3BC;
    if (Between(c, 0xC0, 0xDE) && c != 0xD7) return c + 0x20;
    // Latin Extended-A: pairs of capital and small letter, the capital first,
    // on even codes in some runs and on odd codes in others.
    if (Between(c, 0x100, 0x12F) || Between(c, 0x132, 0x137) || Between(c, 0x14A, 0x177)) {
        return c | 1;
    }
    if (Between(c, 0x139, 0x148) || Between(c, 0x179, 0x17E)) return c % 2 ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return 's';  // long s
    // Greek.
    if (Between(c, 0x391, 0x3AB) && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (Between(c, 0x388, 0x38A)) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (Between(c, 0x38E, 0x38F)) return c + 0x3F;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    // Cyrillic.
    if (Between(c, 0x400, 0x40F)) return c + 0x50;
    if (Between(c, 0x410, 0x42F)) return c + 0x20;
    return c;
}

int Sign(long long difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

// The end of the run of digits that starts at `at`.
std::size_t DigitsEnd(std::wstring_view text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

// Compares the numbers of two runs of digits by value: without their
// leading zeros, the longer is the larger, and of two as long the first
// digit that differs decides. No run is too long for this.
int CompareNumbers(std::wstring_view a, std::wstring_view b) {
    const std::size_t aStart = std::min(a.find_first_not_of(L'0'), a.size());
    const std::size_t bStart = std::min(b.find_first_not_of(L'0'), b.size());
    const std::size_t aDigits = a.size() - aStart;
    const std::size_t bDigits = b.size() - bStart;
    if (aDigits != bDigits) return aDigits < bDigits ? -1 : 1;
    for (std::size_t k = 0; k < aDigits; ++k) {
        if (a[aStart + k] != b[bStart + k]) return a[aStart + k] < b[bStart + k] ? -1 : 1;
    }
    return 0;
}

// The order a person reads in, in which different texts can be equal.
int CompareReading(std::wstring_view a, std::wstring_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool aDigit = IsDigit(a[i]);
        const bool bDigit = IsDigit(b[j]);
        if (aDigit && bDigit) {
            const std::size_t aEnd = DigitsEnd(a, i);
            const std::size_t bEnd = DigitsEnd(b, j);
            if (const int numbers = CompareNumbers(a.substr(i, aEnd - i), b.substr(j, bEnd - j))) {
                return numbers;
            }
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (aDigit != bDigit) return aDigit ? -1 : 1;
        const char32_t aFolded = FoldCase(static_cast<char32_t>(a[i]));
        const char32_t bFolded = FoldCase(static_cast<char32_t>(b[j]));
        if (aFolded != bFolded) return aFolded < bFolded ? -1 : 1;
        ++i;
        ++j;
    }
    // A name that is the start of another comes first.
    return Sign(static_cast<long long>(a.size() - i) - static_cast<long long>(b.size() - j));
}

}  // namespace

int NaturalCompare(std::wstring_view a, std::wstring_view b) {
    if (const int reading = CompareReading(a, b)) return reading;
    return Sign(a.compare(b));
}

void SortNaturally(std::vector<std::wstring>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return NaturalLess(a, b); });
}

}  // namespace glint
