#include "capture/capture_naming.h"

#include <gtest/gtest.h>

#include <string>

namespace glint {
namespace {

// For failure messages: the UTF-8 bytes are not needed, only a readable hint.
std::string Narrow(std::wstring_view text) {
    std::string narrow;
    for (wchar_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
    return narrow;
}

TEST(SaveTypeTest, OnlyExactlyIncrementalCounts) {
    EXPECT_TRUE(IsIncremental(L"Incremental"));
    for (std::wstring_view other :
         {std::wstring_view(L"incremental"), std::wstring_view(L"INCREMENTAL"),
          std::wstring_view(L"Incremental "), std::wstring_view(L" Incremental"),
          std::wstring_view(L"Time Stamp"), std::wstring_view(L""),
          std::wstring_view(L"Incremental\0x", 13)}) {
        EXPECT_FALSE(IsIncremental(other)) << other.size() << " chars";
    }
    EXPECT_EQ(ToggledSaveType(L"Incremental"), L"Time Stamp");
    EXPECT_EQ(ToggledSaveType(L"Time Stamp"), L"Incremental");
    EXPECT_EQ(ToggledSaveType(L"incremental"), L"Incremental");
    EXPECT_EQ(ToggledSaveType(L""), L"Incremental");
}

TEST(CounterTest, SixteenBitCounterWraps) {
    struct Case {
        const wchar_t* shown;
        const wchar_t* name;
        const wchar_t* next;
    } const cases[] = {
        {L"0", L"P0.bmp", L"1"},
        {L"9", L"P9.bmp", L"10"},
        {L"32767", L"P32767.bmp", L"-32768"},
        {L"-32768", L"P-32768.bmp", L"-32767"},
        {L"-1", L"P-1.bmp", L"0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CounterFileName(L"P", c.shown), c.name);
        EXPECT_EQ(CounterText(NextCounter(ParseCounter(c.shown))), c.next) << c.name;
    }
}

TEST(CounterTest, TextThatIsNotACounterReadsAsZero) {
    for (const wchar_t* text : {L"", L"-", L"12a", L"32768", L"-32769", L"99999999999"}) {
        EXPECT_EQ(ParseCounter(text), 0) << std::wstring(text).size();
    }
    EXPECT_EQ(ParseCounter(L"+7"), 7);
}

TEST(FileNameTest, PrefixAndCounterJoinWithNothingBetween) {
    EXPECT_EQ(CounterFileName(L"Shot1", L"0"), CounterFileName(L"Shot", L"10"));
    EXPECT_EQ(CounterFileName(L"", L"0"), L"0.bmp");
    EXPECT_EQ(CounterFileName(L"Снимок", L"3"), L"Снимок3.bmp");
}

TEST(FileNameTest, TimeStampIsYymmddDashHhmmss) {
    EXPECT_EQ(TimeStampFileName(L"ZenthaPix", {2026, 12, 22}, {3, 4, 5}),
              L"ZenthaPix261222-030405.bmp");
    EXPECT_EQ(TimeStampFileName(L"", {2000, 1, 9}, {23, 59, 59}), L"000109-235959.bmp");
    EXPECT_EQ(TimeStampFileName(L"P", {1999, 10, 31}, {0, 0, 0}).size(), 1 + 17u);
}

TEST(FileNameTest, NamesThatCannotBeSaved) {
    const wchar_t* refused[] = {
        L"c:a0:b.bmp", L"a0.bmp:stream", L"Shots\\a0.bmp:s", L"Shots:x\\a0.bmp", L"1:a0.bmp",
        L"\\\\?\\c:\\a0.bmp", L"a<0.bmp", L"a>0.bmp", L"a\"0.bmp", L"a|0.bmp", L"a?0.bmp",
        L"a*0.bmp", L"a\t0.bmp", L"Sh<ots\\a0.bmp", L"a0.bmp.", L"a0.bmp ", L"Shots.\\a0.bmp",
        L"Shots \\a0.bmp", L"Shots\\", L"CON", L"con.bmp", L"NUL.bmp", L"aux .bmp", L"PRN.bmp",
        L"COM1.bmp", L"com9.bmp", L"LPT1.bmp", L"lpt5", L"COM\u00B9.bmp", L"CONIN$.bmp",
        L"Shots\\NUL.bmp", L"..\\COM1.bmp", L"D:\\Shots\\aux.bmp", L"",
    };
    for (const wchar_t* name : refused) {
        EXPECT_TRUE(FileNameProblem(name).has_value()) << Narrow(name);
    }
}

TEST(FileNameTest, NamesThatCanBeSaved) {
    const wchar_t* accepted[] = {
        L"ZenthaPix0.bmp", L"COM0.bmp", L"COM10.bmp", L"nulx.bmp", L"CON0.bmp", L"0.bmp",
        L"Снимок0.bmp", L"two words 1.bmp", L".bmp", L"Shots\\Zen0.bmp", L"Shots/Zen0.bmp",
        L"..\\Zen0.bmp", L".\\Zen0.bmp", L"D:\\Shots\\Zen0.bmp", L"d:Zen0.bmp",
        L"\\Shots\\Zen0.bmp", L"\\\\server\\share\\Zen0.bmp", L"Shots\\\\Zen0.bmp",
        L"CON\\Zen0.bmp",
    };
    for (const wchar_t* name : accepted) {
        EXPECT_FALSE(FileNameProblem(name).has_value()) << Narrow(name);
    }
}

TEST(FileNameTest, TheFolderOfAName) {
    struct Case {
        const wchar_t* name;
        const wchar_t* folder;
    } const cases[] = {
        {L"Zen0.bmp", L""},
        {L"Shots\\Zen0.bmp", L"Shots"},
        {L"Shots/Zen/0.bmp", L"Shots/Zen"},
        {L"..\\Zen0.bmp", L".."},
        {L"D:\\Shots\\Zen0.bmp", L"D:\\Shots"},
        {L"D:\\Zen0.bmp", L"D:\\"},
        {L"D:Zen0.bmp", L"D:"},
        {L"\\Zen0.bmp", L"\\"},
        {L"\\\\server\\share\\Zen0.bmp", L"\\\\server\\share"},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderOf(c.name), c.folder) << Narrow(c.name);
}

}  // namespace
}  // namespace glint
