// Which names a file list with a pattern shows.
#include <gtest/gtest.h>

#include "platform/file_pattern.h"

namespace glint {
namespace {

// The pattern must cover the whole name, without regard to letter case. A star stands for any
// number of characters, also none, so ".bmp" fits "*.bmp". A question mark stands for exactly one,
// so "a.bmp" does not fit "a?.bmp". With several stars the order counts: "ba" fails "*a*b*".
TEST(FilePatternTest, MatchesWholeNamesWithStarsAndQuestionMarks) {
    const struct {
        const wchar_t* name;
        const wchar_t* pattern;
        bool matches;
    } cases[] = {
        {L"ZenthaPix0.bmp", L"*.bmp", true},
        {L"SHOT.BMP", L"*.bmp", true},
        {L".bmp", L"*.bmp", true},
        {L"a.bmp.bmp", L"*.bmp", true},
        {L"shot.bmpx", L"*.bmp", false},  // found by Windows through its short name
        {L"shot.bm", L"*.bmp", false},
        {L"shot.bmp.txt", L"*.bmp", false},
        {L"bmp", L"*.bmp", false},
        {L"Снимок.BMP", L"*.bmp", true},
        {L"a1.bmp", L"a?.bmp", true},
        {L"a.bmp", L"a?.bmp", false},
        {L"anything", L"*", true},
        {L"", L"*", true},
        {L"", L"*.bmp", false},
        {L"ab", L"*a*b*", true},
        {L"ba", L"*a*b*", false},
    };
    for (const auto& c : cases) {
        // The name comes first and the pattern second. Both are wide strings, so swapping them
        // would still compile.
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches)
            << std::wstring(c.name) << " against " << std::wstring(c.pattern);
    }
}

}  // namespace
}  // namespace glint
