// The order the picture viewer lists names in: numbers by their value,
// letters in either case alike, as the Windows shell lists a folder.
#include "platform/natural_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glint {
namespace {

std::string Shown(std::wstring_view text) {
    std::string shown;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            shown += "\\u" + std::to_string(static_cast<unsigned>(c));
        }
    }
    return shown;
}

TEST(NaturalOrderTest, ComparesNumbersByValueLettersInEitherCaseAndBreaksTiesByCode) {
    // `first` comes before `second`.
    const struct {
        const wchar_t* first;
        const wchar_t* second;
    } cases[] = {
        // Digits: by value, not character by character.
        {L"Burst2.bmp", L"Burst10.bmp"},
        {L"Burst10.bmp", L"Burst100.bmp"},
        {L"TopLeft3.bmp", L"TopLeft10.bmp"},
        {L"TopLeft19.bmp", L"TopLeft20.bmp"},
        {L"Pix-1.bmp", L"Pix-2.bmp"},  // a minus is no sign: "-" then a number
        {L"2", L"10"},
        {L"9.bmp", L"10.bmp"},
        {L"a2b9x", L"a2b10"},  // the second number decides
        {L"a1b", L"a01c"},     // equal numbers: what follows decides
        {L"v1.2.10", L"v1.10.2"},
        // Longer than any machine integer: by value all the same.
        {L"Pix99999999999999999999", L"Pix100000000000000000000"},
        {L"Pix18446744073709551616", L"Pix18446744073709551617"},
        {L"Pix000000000000000000000000009", L"Pix10"},
        // A number comes before any other character at the same place.
        {L"a1", L"a_"},
        {L"a9", L"a!"},
        {L"a9", L"a."},
        {L"1", L"a"},
        {L"Zen0.bmp", L"Zen.bmp"},
        // Case folded: letters compare as one, in alphabetical order.
        {L"alpha", L"Beta"},
        {L"Alpha", L"beta"},
        {L"ZenthaPix2", L"zenthapix10"},
        {L"\u00C9t\u00E9", L"\u00E9t\u00E9s"},  // É as é
        {L"\u0141", L"\u0142a"},                // Ł as ł
        {L"\u017D", L"\u017Ea"},                // Ž as ž
        {L"\u0178", L"\u00FFa"},                // Ÿ as ÿ
        {L"\u0394", L"\u03B4a"},                // Δ as δ
        {L"\u0416", L"\u0436a"},                // Ж as ж
        {L"\u0401", L"\u0451a"},                // Ё as ё
        {L"z", L"\u00E9"},                      // accented letters after the plain ones
        // Equal beginnings: the shorter first.
        {L"", L"a"},
        {L"Zen", L"Zen0"},
        {L"Zen0", L"Zen0.bmp"},
        // Equal in reading order: by code, so the sort is the same whatever
        // the order the system gave the names in.
        {L"A.bmp", L"a.bmp"},
        {L"a01", L"a1"},
        {L"a001", L"a01"},
        {L"Zen0.BMP", L"Zen0.bmp"},
        {L"Zen00b", L"zen0B"},
    };
    for (const auto& c : cases) {
        EXPECT_LT(NaturalCompare(c.first, c.second), 0)
            << Shown(c.first) << " before " << Shown(c.second);
        EXPECT_GT(NaturalCompare(c.second, c.first), 0)
            << Shown(c.second) << " after " << Shown(c.first);
    }
}

TEST(NaturalOrderTest, OnlyTheSameTextIsEqual) {
    for (const wchar_t* text : {L"", L"0", L"00", L"Burst10.bmp", L"\u00E9", L"a b"}) {
        EXPECT_EQ(NaturalCompare(text, text), 0) << Shown(text);
    }
    EXPECT_NE(NaturalCompare(L"0", L"00"), 0);
    EXPECT_NE(NaturalCompare(L"\u00C9", L"\u00E9"), 0);
}

TEST(NaturalOrderTest, SortsAFolderAsItReads) {
    std::vector<std::wstring> names = {
        L"TopLeft3.bmp", L"Burst100.bmp", L"TopLeft19.bmp", L"burst10.bmp", L"TopLeft10.bmp",
        L"Burst2.bmp",   L"TopLeft11.bmp", L"ZenthaPix260102-091838.bmp",
        L"ZenthaPix260102-091838-10.bmp", L"ZenthaPix260102-091838-2.bmp", L"Burst.bmp"};
    SortNaturally(names);
    const std::vector<std::wstring> read = {
        L"Burst2.bmp",    L"burst10.bmp",   L"Burst100.bmp",  L"Burst.bmp",
        L"TopLeft3.bmp",  L"TopLeft10.bmp", L"TopLeft11.bmp", L"TopLeft19.bmp",
        L"ZenthaPix260102-091838-2.bmp", L"ZenthaPix260102-091838-10.bmp",
        L"ZenthaPix260102-091838.bmp"};
    EXPECT_EQ(names, read);
}

// std::sort needs a strict weak order: a comparison that is not one can
// leave a list half sorted, or read past its end.
TEST(NaturalOrderTest, IsATotalOrderOverNamesThatReadAlike) {
    const std::vector<std::wstring> names = {
        L"",     L"0",    L"00",    L"000a", L"1",    L"01",   L"a",    L"A",    L"a0",
        L"a00",  L"a1",   L"A1",    L"a01",  L"a1a",  L"a1A",  L"a10",  L"a_",   L"a.",
        L"ab",   L"aB",   L"b",     L"\u00E9", L"\u00C9", L"z",  L"9z", L"09z", L"a9b",
        L"a09b", L"a9B"};
    for (const auto& a : names) {
        for (const auto& b : names) {
            const int ab = NaturalCompare(a, b);
            ASSERT_EQ(ab, -NaturalCompare(b, a)) << Shown(a) << " / " << Shown(b);
            ASSERT_EQ(ab == 0, a == b) << Shown(a) << " / " << Shown(b);
            for (const auto& c : names) {
                if (ab < 0 && NaturalCompare(b, c) < 0) {
                    ASSERT_LT(NaturalCompare(a, c), 0)
                        << Shown(a) << " < " << Shown(b) << " < " << Shown(c);
                }
            }
        }
    }
}

}  // namespace
}  // namespace glint
