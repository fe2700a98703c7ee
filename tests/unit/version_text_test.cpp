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
    // Zeros are kept, so 1.2.0 does not shorten to 1.2, and 300 gets no padding or grouping. The
    // UINT_MAX row would show a negative number if a part were formatted as signed.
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
    // The file version record reads major.minor.build.revision; the build
    // field is not shown.
    const std::wstring shown = L"Version " + std::to_wstring(GLINT_VERSION_MAJOR) + L"." +
                               std::to_wstring(GLINT_VERSION_MINOR) + L"." +
                               std::to_wstring(GLINT_VERSION_REVISION);
    // The expected text is built from the same macros as the build uses, so a new version number
    // needs no edit here.
    EXPECT_EQ(VersionText(kProgramVersion), shown);
    const std::string record = std::to_string(GLINT_VERSION_MAJOR) + "." +
                               std::to_string(GLINT_VERSION_MINOR) + "." +
                               std::to_string(GLINT_VERSION_BUILD) + "." +
                               std::to_string(GLINT_VERSION_REVISION);
    // The string macro is separate from the number macros. This fails if one is changed without
    // the other, the build field included.
    EXPECT_EQ(std::string(GLINT_FILE_VERSION_STRING), record);
}

}  // namespace
}  // namespace glint
