/*
 * Checks how FitMessage breaks a message whose unbroken runs are wider than a line, and what it
 * drops when the result has too many lines. The measuring function is passed in, so these tests
 * count characters where a caller could measure pixels. One test compares whole results; the other
 * takes a long name apart and joins it again to show that no character of it went missing.
 */
#include "platform/message_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace glint {
namespace {

std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// One pixel a character keeps the cases readable.
int Characters(std::wstring_view text) { return static_cast<int>(text.size()); }

// In the second case the run is 14 characters with its quotes and full stop, so at width 6 it is
// cut into 6, 6 and 2. In the tall case 24 letters at width 2 make 12 lines, 14 with x and y; six
// are allowed, so two stay on top, three at the bottom, and the dots take one.
TEST(FitMessageTest, RunsWiderThanALineGoOnLinesOfTheirOwn) {
    struct Case {
        const char* what;
        const wchar_t* text;
        int maxWidth;
        int maxLines;
        const wchar_t* fitted;
    } const cases[] = {
        {"fits: unchanged", L"The capture could not be saved.", 10, 10,
         L"The capture could not be saved."},
        {"a long name in a sentence", L"Saved as \"abcdefghijk\". Done.", 6, 20,
         L"Saved as\n\"abcde\nfghijk\n\".\nDone."},
        {"a run exactly as wide as a line stays", L"ab abcdef", 6, 10, L"ab abcdef"},
        {"a run at the end", L"Name: abcdefghijkl", 6, 10, L"Name:\nabcdef\nghijkl"},
        {"a run before a line break keeps it", L"abcdefghijkl\n\nNext.", 6, 10,
         L"abcdef\nghijkl\n\nNext."},
        {"a run at the start", L"abcdefghijkl is long", 6, 10, L"abcdef\nghijkl\nis long"},
        {"too tall: lines from the middle go", L"x abcdefghijklmnopqrstuvwx y", 2, 6,
         L"x\nab\n...\nuv\nwx\ny"},
        {"a width of nothing changes nothing", L"abcdefgh", 0, 10, L"abcdefgh"},
    };
    for (const Case& c : cases) {
        const std::wstring fitted = FitMessage(c.text, c.maxWidth, c.maxLines, Characters);
        EXPECT_EQ(fitted, c.fitted) << c.what << ": " << Narrow(fitted);
    }
}

TEST(FitMessageTest, NothingOfANameIsLostWhileTheMessageFits) {
    const std::wstring name = L"\"" + std::wstring(300, L'Z') + L"0.bmp\"";
    const std::wstring text = L"The capture could not be saved as " + name + L".";
    const std::wstring fitted = FitMessage(text, 60, 40, Characters);
    std::wstring joined;
    for (wchar_t c : fitted) {
        if (c != L'\n') joined += c;
    }
    EXPECT_NE(joined.find(name), std::wstring::npos) << Narrow(fitted);
    std::size_t start = 0;
    // The <= also visits an empty last line after a trailing break; past the last break find gives
    // npos, which min turns into the text's end.
    while (start <= fitted.size()) {
        const std::size_t end = std::min(fitted.find(L'\n', start), fitted.size());
        EXPECT_LE(end - start, 60u) << "line " << Narrow(fitted.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace
}  // namespace glint
