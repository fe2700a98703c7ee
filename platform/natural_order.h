// The order a person reads file names in, as the Windows shell lists them:
// "Burst2" before "Burst10" before "Burst100". Portable: no Win32 here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glint {

// Compares two names as the shell's logical order does, negative when `a`
// comes first, positive when `b` does, 0 only for the same text.
//
// - A run of the digits 0 to 9 is one number, compared by its value, however
//   long ("Pix99999999999999999999" is a number too); a number comes before
//   any other character at the same place.
// - Other characters compare by their code after folding case as Unicode's
//   simple case folding does, for the letters of ASCII, Latin-1, Latin
//   Extended-A, and the modern Greek and Russian alphabets (U+0386 to U+03AB,
//   U+0400 to U+042F); every other character is its own code, so accented
//   letters follow the plain ones and other scripts keep their case apart.
// - Names equal in that order ("a01" and "a1", "A.bmp" and "a.bmp") take
//   their order from their code units, so that a sort never depends on the
//   order the names came in.
int NaturalCompare(std::wstring_view a, std::wstring_view b);

inline bool NaturalLess(std::wstring_view a, std::wstring_view b) {
    return NaturalCompare(a, b) < 0;
}

// Sorts the names into that order.
void SortNaturally(std::vector<std::wstring>& names);

}  // namespace glint
