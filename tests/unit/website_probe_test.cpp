/*
 * Checks the steps around finding and starting the program that opens web pages, from a small
 * probe file to the message shown on failure. The probe's content and name are pinned first, then
 * the text of the lookup buffer is cut down to a program path. A launch result is turned into a
 * system error code, and the message joins the problem, the reason and the address.
 */
#include "info/website_probe.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "info/website_address.h"

namespace glint {
namespace {

using namespace std::string_literals;

// The 14 characters of markup, two quotes and the two of the line end make 18; the backslash
// before the second HTML is part of the content.
TEST(ProbeTest, ContentIsOneQuotedRecordOfEighteenBytes) {
    const std::string expected = "\"<HTML> <\\HTML>\"\r\n";
    ASSERT_EQ(expected.size(), 18u);
    EXPECT_EQ(std::string(kProbeContent.begin(), kProbeContent.end()), expected);
}

TEST(ProbeTest, NamesAreHtmlFilesOfTheirOwn) {
    const std::wstring first = ProbeFileName(1234, 0);
    EXPECT_TRUE(first.ends_with(L".html")) << "only the extension matters to the lookup";
    // Windows does not allow these characters in a file name, apart from the space, which is ruled
    // out here as well.
    EXPECT_EQ(first.find_first_of(L"\\/:*?\"<>| "), std::wstring::npos);
    EXPECT_NE(ProbeFileName(1234, 1), first) << "a retry takes another name";
    EXPECT_NE(ProbeFileName(1235, 0), first) << "two copies of the program take other names";
    // The program's own mark, the process and the attempt: never a name such
    // as "blank.html" that a user's file may have.
    EXPECT_EQ(ProbeFileName(1234, 5), L"~glint-web-1234-5.html");
    // The attempts start from the clock and wrap: a run of tries across the
    // wrap never repeats a name.
    std::set<std::wstring> names;
    // Fifty values are left from here up to 0xffffffff, so a hundred tries go on through 0 and end
    // at 50.
    std::uint32_t attempt = 0xffffffffu - 49;
    for (int run = 0; run < 100; ++run, ++attempt) {
        ASSERT_TRUE(names.insert(ProbeFileName(7, attempt)).second) << attempt;
    }
    EXPECT_EQ(attempt, 50u) << "the run went across the wrap";
}

// The lookup writes a zero-terminated path into a zero-filled buffer; what is
// before the zero, less surrounding spaces, is the program.
TEST(LookupTest, ProgramPathIsTheTextBeforeTheZeroWithoutOuterSpaces) {
    struct Case {
        const char* what;
        std::wstring buffer;
        std::wstring path;
    };
    // 315 characters, so a limit of 255 anywhere on the way would cut it.
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'd') + L"\\browser.exe";
    // The s suffix keeps the zeros inside a literal; from a plain pointer the string would end at
    // the first one and the text after it would not be tested.
    const Case cases[] = {
        {"plain path", L"C:\\b\\browser.exe\0\0\0"s, L"C:\\b\\browser.exe"},
        {"spaces both sides", L"   C:\\b\\browser.exe  \0\0"s, L"C:\\b\\browser.exe"},
        {"embedded spaces kept", L" C:\\Program Files\\My Browser\\b r.exe \0"s,
         L"C:\\Program Files\\My Browser\\b r.exe"},
        {"text after the zero ignored", L"C:\\b.exe\0C:\\other.exe"s, L"C:\\b.exe"},
        {"zero in the middle", L" C:\\b.exe \0 C:\\junk.exe "s, L"C:\\b.exe"},
        {"only spaces before the zero", L"  \0C:\\b.exe"s, L""},
        {"no zero at all", L"  C:\\b\\browser.exe   ", L"C:\\b\\browser.exe"},
        {"only spaces, as before the lookup", std::wstring(255, L' ') + L'\0', L""},
        {"empty buffer", L"", L""},
        {"zero first", L"\0C:\\b.exe"s, L""},
        {"longer than 255 characters", longPath + L'\0', longPath},
        {"tab is not a space", L"\tC:\\b.exe\t\0"s, L"\tC:\\b.exe\t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramPathFromLookup(c.buffer), c.path) << c.what;
    }
}

// The results above 32 count as success and give 0. Of the others some pass through unchanged, 0
// becomes 8, and 26 to 32 are translated, with 28, 29 and 30 sharing one code.
TEST(ShellResultTest, FailuresBecomeSystemErrorCodes) {
    struct Case {
        std::intptr_t result;
        unsigned long error;
    } const cases[] = {
        {33, 0},  {42, 0},    {0, 8},     {2, 2},     {3, 3},     {5, 5},     {8, 8},     {11, 11},
        {26, 32}, {27, 1155}, {28, 1156}, {29, 1156}, {30, 1156}, {31, 1155}, {32, 1157},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShellResultError(c.result), c.error) << "shell result " << c.result;
    }
}

TEST(WebsiteMessageTest, EachNamesTheProblemTheReasonAndTheAddress) {
    struct Case {
        WebsiteProblem problem;
        const wchar_t* detail;
        // A part of the message to look for, including the detail where there is one.
        const wchar_t* names;
    } const cases[] = {
        {WebsiteProblem::NoProgram, L"", L"No program is set up to open web pages (.html files)"},
        {WebsiteProblem::ProbeNotWritten, L"C:\\users\\me\\Temp\\",
         L"could not be written in this folder:\nC:\\users\\me\\Temp\\\n"},
        {WebsiteProblem::LookupFailed, L"", L"which program opens web pages (.html files)"},
        {WebsiteProblem::LaunchFailed, L"C:\\Program Files\\Browser\\b.exe",
         L"could not be started:\nC:\\Program Files\\Browser\\b.exe\n"},
    };
    for (const Case& c : cases) {
        const std::wstring with =
            WebsiteProblemText(c.problem, c.detail, L"Access denied.", kWebsiteAddress);
        EXPECT_NE(with.find(c.names), std::wstring::npos) << static_cast<int>(c.problem);
        EXPECT_NE(with.find(L"\n\nAccess denied.\n\n"), std::wstring::npos)
            << "the reason stands on its own, before the advice";
        EXPECT_TRUE(with.ends_with(L"\n" + std::wstring(kWebsiteAddress)))
            << "the address is the last line, to be typed in by hand";

        const std::wstring without = WebsiteProblemText(c.problem, c.detail, L"", kWebsiteAddress);
        // With an empty reason its paragraph and the blank line go together, leaving at most one
        // blank line in a row.
        EXPECT_EQ(without.find(L"\n\n\n"), std::wstring::npos) << "no gap where no reason is";
        EXPECT_TRUE(without.ends_with(L"\n" + std::wstring(kWebsiteAddress)));
    }
    EXPECT_NE(WebsiteProblemText(WebsiteProblem::ProbeNotWritten, L"", L"", L"a")
                  .find(L"in the temporary folder.\n"),
              std::wstring::npos)
        << "an unknown folder is not shown as an empty line";
}

}  // namespace
}  // namespace glint
