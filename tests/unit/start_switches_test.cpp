/*
 * Checks the start command line from both sides, then the notification area's setting and tip
 * text. ParseStartSwitches is fed argument strings directly, and StartCommandLine's output is
 * parsed again to show that the two agree on quoting. SameFolder, NotificationAreaFromSetting and
 * NotificationTipText are compared with literal results. The tests share no state and can run in
 * any order.
 */
#include "app/start_switches.h"

#include <gtest/gtest.h>

#include "app/notification_tip.h"
#include "app/settings_keys.h"

namespace glint {
namespace {

TEST(StartSwitchesTest, ReadsTheSwitchesTheSystemStartsWith) {
    struct Case {
        const wchar_t* arguments;
        bool tray;
        const wchar_t* folder;  // null: none
        // Words the parser did not use, in the order they appear and with their quotes kept. An
        // /in without a usable folder is listed here too, but the empty quoted word after it is
        // not.
        std::vector<std::wstring> unknown;
    } const cases[] = {
        {L"", false, nullptr, {}},
        {L"   \t ", false, nullptr, {}},
        {L"/tray", true, nullptr, {}},
        {L"/TRAY", true, nullptr, {}},
        {L"/tray /in \"C:\\Users\\me\\Pictures\\Glint\"", true, L"C:\\Users\\me\\Pictures\\Glint", {}},
        {L"/in \"D:\\My Shots\" /tray", true, L"D:\\My Shots", {}},
        {L"/In D:\\Shots", false, L"D:\\Shots", {}},
        // A drive's root keeps its backslash before the closing quote.
        {L"/tray /in \"D:\\\"", true, L"D:\\", {}},
        // Quotes may start inside a word.
        {L"/in D:\\\"My Shots\"\\x", false, L"D:\\My Shots\\x", {}},
        // The last /in counts.
        {L"/in A:\\one /in B:\\two", false, L"B:\\two", {}},
        // A folder that reads like a switch is still the folder.
        {L"/in /tray", false, L"/tray", {}},
        // No folder, or an empty one, names none.
        {L"/tray /in", true, nullptr, {L"/in"}},
        {L"/in \"\" /tray", true, nullptr, {L"/in"}},
        // A quoted switch is a word like any other; unknown words are kept.
        {L"\"/tray\" -tray /minimized", false, nullptr, {L"\"/tray\"", L"-tray", L"/minimized"}},
        // An unclosed quote runs to the end.
        {L"/tray /in \"C:\\a b", true, L"C:\\a b", {}},
    };
    for (const Case& c : cases) {
        const StartSwitches got = ParseStartSwitches(c.arguments);
        EXPECT_EQ(got.tray, c.tray) << c.arguments;
        // Compares presence before value, so a missing or unwanted folder is reported here and the
        // guarded block below never dereferences an empty optional.
        EXPECT_EQ(got.folder.has_value(), c.folder != nullptr) << c.arguments;
        if (c.folder && got.folder) {
            EXPECT_EQ(*got.folder, c.folder) << c.arguments;
        }
        EXPECT_EQ(got.unknown, c.unknown) << c.arguments;
    }
}

TEST(StartSwitchesTest, TheStartCommandLineReadsBackAsWritten) {
    // The folders cover the quoting hazards: a drive root, whose final backslash comes just before
    // a closing quote, and a path with a space, which would split into two words if left unquoted.
    const wchar_t* const folders[] = {L"C:\\Users\\me\\Pictures\\Glint", L"D:\\", L"E:\\a b\\c"};
    const std::wstring program = L"C:\\Program Files\\Glint\\Glint.exe";
    for (const wchar_t* folder : folders) {
        const std::wstring line = StartCommandLine(program, folder);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix: the program path in quotes, then one space.
        EXPECT_EQ(line.rfind(L"\"" + program + L"\" ", 0), 0u) << line;
        // The parser takes arguments without the program path. The 3 skips the two quotes around
        // the path and the space after it.
        const StartSwitches back = ParseStartSwitches(line.substr(program.size() + 3));
        EXPECT_TRUE(back.tray) << line;
        // Must be an ASSERT, since the next line dereferences the folder.
        ASSERT_TRUE(back.folder) << line;
        EXPECT_EQ(*back.folder, folder);
        EXPECT_TRUE(back.unknown.empty()) << line;
    }
}

// One trailing backslash is forgiven but two are not, and a shared prefix is not enough. Two empty
// paths count as different, so an unset folder never matches another unset one.
TEST(StartSwitchesTest, SameFolderIgnoresCaseAndOneTrailingBackslash) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } const cases[] = {
        {L"C:\\Users\\Me\\Pictures\\Glint", L"c:\\users\\me\\pictures\\glint", true},
        {L"C:\\Shots\\", L"C:\\Shots", true},
        {L"C:\\Shots\\\\", L"C:\\Shots", false},
        {L"C:\\Shots", L"C:\\Shots2", false},
        {L"C:\\Shot", L"C:\\Shots", false},
        {L"", L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SameFolder(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(NotificationAreaSettingTest, OnlyOnShowsTheIcon) {
    struct Case {
        const wchar_t* text;
        bool on;
    } const cases[] = {{L"On", true}, {L"Off", false}, {L"on", false}, {L"On ", false},
                       {L"", false},  {L"1", false}};
    for (const Case& c : cases) EXPECT_EQ(NotificationAreaFromSetting(c.text), c.on) << c.text;
}

TEST(NotificationTipTest, TitleLastCaptureAndWaitingMessage) {
    const std::wstring title = L"The Bramblegate Screenshot Utility";
    EXPECT_EQ(NotificationTipText(title, L"", false), title);
    EXPECT_EQ(NotificationTipText(title, L"ZenthaPix7.png", false),
              title + L"\nLast capture: ZenthaPix7.png");
    EXPECT_EQ(NotificationTipText(title, L"", true),
              title + L"\nA message is waiting: open the window.");
    EXPECT_EQ(NotificationTipText(title, L"Shots\\Zen1.bmp", true),
              title + L"\nLast capture: Shots\\Zen1.bmp\nA message is waiting: open the window.");
}

TEST(NotificationTipTest, ALongNameLosesItsStartAndTheWaitingLineStays) {
    const std::wstring title = L"The Bramblegate Screenshot Utility";
    // The name is 210 characters long. With the 34-character title and the 15 characters of line
    // break and label before it, the tip would need 259, so the name has to be cut.
    const std::wstring name = std::wstring(200, L'd') + L"\\Zen12.png";
    for (bool waiting : {false, true}) {
        const std::wstring tip = NotificationTipText(title, name, waiting);
        EXPECT_EQ(tip.size(), kMostTipCharacters) << waiting;
        // The title and label survive whole, and three dots stand where the start of the name was.
        // The check below covers the other end: the file name stays readable, and the waiting line
        // follows it when there is one.
        EXPECT_EQ(tip.rfind(title + L"\nLast capture: ...", 0), 0u) << waiting;
        const std::wstring end = waiting ? L"d\\Zen12.png\nA message is waiting: open the window."
                                         : L"d\\Zen12.png";
        EXPECT_EQ(tip.substr(tip.size() - end.size()), end) << waiting;
    }
    // A title that fills the tip leaves no room for anything else.
    const std::wstring longTitle(150, L't');
    // The 150-character title is itself cut to 127, without dots, and both the name and the
    // waiting message are dropped.
    EXPECT_EQ(NotificationTipText(longTitle, L"Zen1.bmp", true), std::wstring(127, L't'));
}

}  // namespace
}  // namespace glint
