// The version line the About and Help windows show.
#include "info/version_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace glint {
namespace {

TEST(VersionTextTest, JoinsTheNumbersInPlainDigits) {
    struct Case {
        VersionNumbers numbers;
        const wchar_t* text;
    };
    const Case cases[] = {
        {{1, 2, 1}, L"Version 1.2.1"},
        {{0, 0, 0}, L"Version 0.0.0"},
        {{10, 20, 300}, L"Version 10.20.300"},
        {{1, 2, 0}, L"Version 1.2.0"},
        {{UINT_MAX, 7, 0}, L"Version 4294967295.7.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionText(c.numbers), c.text);
    }
}

TEST(VersionTextTest, TheProgramShowsMajorMinorAndRevisionOfItsFileVersion) {
    // The file version record reads 1.2.0.1; its third field is not shown and
    // the minor number has no leading zero.
    EXPECT_EQ(VersionText(kProgramVersion), L"Version 1.2.1");
    EXPECT_STREQ(GLINT_FILE_VERSION_STRING, "1.2.0.1");
}

}  // namespace
}  // namespace glint
