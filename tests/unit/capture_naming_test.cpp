/*
 * Checks how a capture gets its file name: the text of counters and time stamps, the search for a
 * free name, and the rules that refuse a name. The plain naming functions are checked against
 * tables of inputs and expected results. The search tests go through FakeFolder, a set of names in
 * memory that hands SaveUnderFreeName two callbacks, one to look for a file and one to try to save
 * it. CaptureNames supplies the candidates by index, and the result tells the outcome, the name
 * reached and its index. A fake folder remembers what was saved and tried, so a new one is built
 * for each case.
 */
#include "capture/capture_naming.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace glint {
namespace {

// For failure messages: the UTF-8 bytes are not needed, only a readable hint.
std::string Narrow(std::wstring_view text) {
    std::string narrow;
    // Characters from 128 up become '?', so the six letters of "Снимок" print as six question
    // marks and cannot garble the test log.
    for (wchar_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
    return narrow;
}

TEST(SaveTypeTest, OnlyExactlyIncrementalCounts) {
    EXPECT_TRUE(IsIncremental(L"Incremental"));
    // The comparison is exact: other letter case, a space at either end and the empty text all
    // count as not incremental. The last entry gives its length, 13, so that the view keeps the
    // null and the x behind it. Without the length the view would end at the null and equal
    // "Incremental".
    for (std::wstring_view other :
         {std::wstring_view(L"incremental"), std::wstring_view(L"INCREMENTAL"),
          std::wstring_view(L"Incremental "), std::wstring_view(L" Incremental"),
          std::wstring_view(L"Time Stamp"), std::wstring_view(L""),
          std::wstring_view(L"Incremental\0x", 13)}) {
        EXPECT_FALSE(IsIncremental(other)) << other.size() << " chars";
    }
    // The toggle agrees with IsIncremental: the exact word goes to "Time Stamp", and whatever else
    // is stored, even a misspelling or nothing, goes to "Incremental". One toggle therefore turns
    // an unknown value into a known one.
    EXPECT_EQ(ToggledSaveType(L"Incremental"), L"Time Stamp");
    EXPECT_EQ(ToggledSaveType(L"Time Stamp"), L"Incremental");
    EXPECT_EQ(ToggledSaveType(L"incremental"), L"Incremental");
    EXPECT_EQ(ToggledSaveType(L""), L"Incremental");
}

// The counter runs through the signed 16-bit range and goes on from 32767 at -32768, then up
// through -1 to 0. The minus sign becomes part of the file name, as in "P-32768.bmp".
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
        // The name is made from the counter's text as shown, not from a number.
        EXPECT_EQ(CounterFileName(L"P", c.shown, kBmpExtension), c.name);
        // The label's text makes a round trip through a number: "32767" is parsed to 32767,
        // stepped to -32768 and written as "-32768".
        EXPECT_EQ(CounterText(NextCounter(ParseCounter(c.shown))), c.next) << c.name;
    }
}

TEST(CounterTest, TextThatIsNotACounterReadsAsZero) {
    // Values outside the range read as 0 and are neither clamped nor wrapped: 32768 is one above
    // the top, -32769 is one below the bottom, and the last text would not even fit in 32 bits.
    for (const wchar_t* text : {L"", L"-", L"12a", L"32768", L"-32769", L"99999999999"}) {
        // The lengths 0, 1, 3, 5, 6 and 11 all differ, so the length alone tells which text
        // failed.
        EXPECT_EQ(ParseCounter(text), 0) << std::wstring(text).size();
    }
    // A leading plus sign is accepted, as a minus sign is.
    EXPECT_EQ(ParseCounter(L"+7"), 7);
}

// A capture taken while earlier saves are still under way goes on from the
// counter they leave, not from the label, which they have not updated yet;
// with nothing under way, or before any save by the counter, the label's
// counter comes first.
TEST(CounterTest, ChainOrLabelChoosesTheFirstCounter) {
    struct Case {
        const char* what;
        std::int16_t shown;
        bool afterEarlierSaves;
        // The first member tells whether a save by the counter has left a value, the second is
        // that value. With {false, 9} the 9 is ignored and the label's 5 is used.
        CounterChain chain;
        std::int16_t first;
    } const cases[] = {
        {"nothing before, no chain", 5, false, {}, 5},
        {"nothing before, a chain from earlier", 5, false, {true, 9}, 5},
        {"saves before, none by the counter yet", 5, true, {false, 9}, 5},
        {"saves before, the chain goes on", 5, true, {true, 9}, 9},
        {"saves before, the chain past the wrap", 32767, true, {true, -32768}, -32768},
        {"saves before, the chain behind the label", 7, true, {true, 3}, 3},
    };
    for (const Case& c : cases) {
        // The chain wins only when earlier saves are under way and it holds a value. It wins even
        // when it is the smaller number: label 7 with chain 3 gives 3, so this is not a choice of
        // the greater one.
        EXPECT_EQ(FirstCounter(c.shown, c.afterEarlierSaves, c.chain), c.first) << c.what;
    }
}

TEST(FileNameTest, PrefixAndCounterJoinWithNothingBetween) {
    // With no separator, different pairs can give the same name: "Shot1" with 0 and "Shot" with 10
    // are both "Shot10.bmp". A prefix ending in a digit can thus meet the files of another prefix.
    EXPECT_EQ(CounterFileName(L"Shot1", L"0", kBmpExtension),
              CounterFileName(L"Shot", L"10", kBmpExtension));
    EXPECT_EQ(CounterFileName(L"", L"0", kBmpExtension), L"0.bmp");
    EXPECT_EQ(CounterFileName(L"Снимок", L"3", kBmpExtension), L"Снимок3.bmp");
    EXPECT_EQ(CounterFileName(L"Z", L"3", L".png"), L"Z3.png");
}

TEST(FileNameTest, TimeStampIsYymmddDashHhmmss) {
    // Each part is padded to two digits and the year keeps its last two, so 2000-01-09 becomes
    // "000109". The stamp has no century.
    EXPECT_EQ(TimeStampFileName(L"ZenthaPix", {2026, 12, 22}, {3, 4, 5}, kBmpExtension),
              L"ZenthaPix261222-030405.bmp");
    EXPECT_EQ(TimeStampFileName(L"", {2000, 1, 9}, {23, 59, 59}, kBmpExtension),
              L"000109-235959.bmp");
    // One character for the prefix, then 17: six for the date, one dash, six for the time and four
    // for ".bmp". Midnight must keep all six zeros for this to hold.
    EXPECT_EQ(TimeStampFileName(L"P", {1999, 10, 31}, {0, 0, 0}, kBmpExtension).size(), 1 + 17u);
    // The last argument is the number that tells apart captures of the same second. It goes
    // between the stamp and the extension, without padding.
    EXPECT_EQ(TimeStampFileName(L"P", {2026, 12, 22}, {9, 18, 38}, kBmpExtension, 2),
              L"P261222-091838-2.bmp");
    EXPECT_EQ(TimeStampFileName(L"P", {2026, 12, 22}, {9, 18, 38}, L".png", 999),
              L"P261222-091838-999.png");
}

// A folder of existing files, as the save sees it: a name is either taken or
// the file is saved under it.
class FakeFolder {
public:
    explicit FakeFolder(std::set<std::wstring> existing) : files_(std::move(existing)) {}
    // Saves under the name unless it is taken; `failOn` fails instead.
    NameTry Try(const std::wstring& name) {
        // Recorded before anything is decided, so tried() also counts attempts that end as Taken
        // or Failed.
        tried_.push_back(name);
        // Tested before the set of files, so a name that is both chosen to fail and already
        // present reports Failed.
        if (name == failOn) return NameTry::Failed;
        if (files_.count(name)) return NameTry::Taken;
        // A saved name becomes an existing one, so a second save into the same folder would find
        // it taken.
        files_.insert(name);
        return NameTry::Saved;
    }
    // Saves under the first free name of `names`, as the capture does.
    FreeNameResult SaveUnder(const CaptureNames& names) {
        // The first callback just looks and leaves no trace in tried_, while the second makes a
        // real attempt. The tests rely on this difference to tell a name passed over because of
        // another format from one that was tried and found taken.
        return SaveUnderFreeName(
            names, [this](const std::wstring& name) { return files_.count(name) > 0; },
            [this](const std::wstring& name) { return Try(name); });
    }
    // Set after construction and before SaveUnder, since Try compares it with the name at the
    // moment of each attempt.
    std::wstring failOn;
    const std::vector<std::wstring>& tried() const { return tried_; }

private:
    std::set<std::wstring> files_;
    // Kept in the order of the attempts, and a name is added again if it is tried again, which a
    // set would hide.
    std::vector<std::wstring> tried_;
};

std::set<std::wstring> CounterFiles(const wchar_t* prefix, int from, int to) {
    std::set<std::wstring> names;
    // Both ends are included. The loop variable is an int because a 16-bit one could not pass
    // 32767, and the loop up to that value would not end.
    for (int i = from; i <= to; ++i) {
        names.insert(CounterFileName(prefix, std::to_wstring(i), kBmpExtension));
    }
    return names;
}

std::set<std::wstring> Joined(std::set<std::wstring> a, const std::set<std::wstring>& b) {
    // The first set arrives as a copy, so adding to it leaves the caller's set alone.
    a.insert(b.begin(), b.end());
    return a;
}

// The search starts at the counter shown and goes upward, wrapping, until a name is free. It can
// visit the whole range once, so its last candidate is the value just before the start: from 100
// it runs to 32767, on from -32768, and ends at 99. Free names below the start are not preferred,
// but they are reached after the wrap.
TEST(FreeNameTest, CounterNamingTakesTheNextFreeValueInWrappingOrder) {
    using Outcome = FreeNameResult::Outcome;
    struct Case {
        const char* what;
        std::set<std::wstring> existing;
        std::int16_t shown;
        Outcome outcome;
        const wchar_t* name;  // saved as, or the last tried
        std::int16_t counter;  // the counter value of that name
    } const cases[] = {
        {"an empty folder", {}, 0, Outcome::Saved, L"Z0.bmp", 0},
        {"yesterday's 0 to 5", CounterFiles(L"Z", 0, 5), 0, Outcome::Saved, L"Z6.bmp", 6},
        {"a gap is used", Joined(CounterFiles(L"Z", 0, 2), CounterFiles(L"Z", 4, 9)), 0,
         Outcome::Saved, L"Z3.bmp", 3},
        {"only names from the counter on count", CounterFiles(L"Z", 0, 2), 5, Outcome::Saved,
         L"Z5.bmp", 5},
        {"another prefix's files do not count", CounterFiles(L"Y", 0, 5), 0, Outcome::Saved,
         L"Z0.bmp", 0},
        {"wraps at 32767", CounterFiles(L"Z", 32760, 32767), 32760, Outcome::Saved, L"Z-32768.bmp",
         -32768},
        {"wraps past -1 to 0", CounterFiles(L"Z", -3, -1), -3, Outcome::Saved, L"Z0.bmp", 0},
        {"every name taken", CounterFiles(L"Z", -32768, 32767), 100, Outcome::EveryNameTaken,
         L"Z99.bmp", 99},
        {"every name but the one before the counter",
         Joined(CounterFiles(L"Z", -32768, 98), CounterFiles(L"Z", 100, 32767)), 100,
         Outcome::Saved, L"Z99.bmp", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFolder folder(c.existing);
        const CaptureNames names = CaptureNames::Counter(L"Z", c.shown, kBmpExtension);
        // One candidate for each value of a 16-bit counter, 2 to the power of 16.
        EXPECT_EQ(names.Count(), 65536u);
        const FreeNameResult result = folder.SaveUnder(names);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.name, c.name) << Narrow(result.name);
        // The index counts steps from the start and CounterAt turns it back into a counter value.
        // From 32760 with eight names taken, index 8 gives -32768, not 32768.
        EXPECT_EQ(names.CounterAt(result.index), c.counter);
        // Indexes start at 0, so a save at index 6 took seven attempts. This holds here because
        // the existing files have the extension being saved, so a taken name is found by trying
        // it. When all are taken the index is 65535, after 65536 attempts.
        EXPECT_EQ(folder.tried().size(), result.index + 1) << "each name tried once, in order";
    }
}

TEST(FreeNameTest, TimeStampNamingAddsASuffixBeforeTheExtension) {
    using Outcome = FreeNameResult::Outcome;
    const LocalDate date{2026, 12, 22};
    const LocalTime time{9, 18, 38};
    // Makes the names numbered from one value to another, both included. Number 1 is the plain
    // name without a suffix, so stamped(1, 3) holds the plain name, "-2" and "-3", and the next
    // free one is "-4".
    auto stamped = [&](int from, int to) {
        std::set<std::wstring> names;
        for (int i = from; i <= to; ++i) {
            names.insert(TimeStampFileName(L"Z", date, time, kBmpExtension, i));
        }
        return names;
    };
    // The search begins at the plain name whatever suffixes exist, so a free plain name is used
    // even when "-2" to "-5" are taken, and a gap at "-3" is filled before "-10" is reached.
    struct Case {
        const char* what;
        std::set<std::wstring> existing;
        Outcome outcome;
        const wchar_t* name;
    } const cases[] = {
        {"free", {}, Outcome::Saved, L"Z261222-091838.bmp"},
        {"taken once", stamped(1, 1), Outcome::Saved, L"Z261222-091838-2.bmp"},
        {"taken three times", stamped(1, 3), Outcome::Saved, L"Z261222-091838-4.bmp"},
        {"a suffix taken, the plain name free", stamped(2, 5), Outcome::Saved,
         L"Z261222-091838.bmp"},
        {"a gap in the suffixes", Joined(stamped(1, 2), stamped(4, 9)), Outcome::Saved,
         L"Z261222-091838-3.bmp"},
        {"all but the last", stamped(1, 998), Outcome::Saved, L"Z261222-091838-999.bmp"},
        {"every name taken", stamped(1, 999), Outcome::EveryNameTaken, L"Z261222-091838-999.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFolder folder(c.existing);
        const CaptureNames names = CaptureNames::TimeStamp(L"Z", date, time, kBmpExtension);
        // The plain name and the suffixes 2 to 999 make 999 candidates. Unlike the counter, this
        // sequence does not wrap.
        EXPECT_EQ(names.Count(), 999u);
        const FreeNameResult result = folder.SaveUnder(names);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.name, c.name) << Narrow(result.name);
    }
}

// A number, or a stamp's suffix, is taken when a file of that name exists in
// any format the program saves, never only in the format being saved.
TEST(FreeNameTest, ANameIsTakenInEveryFormatAtOnce) {
    using Outcome = FreeNameResult::Outcome;
    const LocalDate date{2026, 12, 22};
    const LocalTime time{9, 18, 38};
    // The comparison takes the whole name: for counter 0, "Z0.jpg" and "Z0.bmp.png" are neither
    // "Z0.bmp" nor "Z0.png", so they do not block it.
    struct Case {
        const char* what;
        std::set<std::wstring> existing;
        bool counter;
        std::wstring_view extension;
        Outcome outcome;
        const wchar_t* name;
        std::size_t tries;  // renames tried: a name taken in another format costs none
    } const cases[] = {
        {"yesterday's BMP files keep PNG captures off their numbers",
         {L"Z0.bmp", L"Z1.bmp"}, true, kPngExtension, Outcome::Saved, L"Z2.png", 1},
        {"and the other way round", {L"Z0.png"}, true, kBmpExtension, Outcome::Saved, L"Z1.bmp",
         1},
        {"files of both formats, with gaps", {L"Z0.bmp", L"Z1.png", L"Z3.bmp"}, true,
         kPngExtension, Outcome::Saved, L"Z2.png", 2},
        {"the format itself is taken as before", {L"Z0.png", L"Z1.bmp"}, true, kPngExtension,
         Outcome::Saved, L"Z2.png", 2},
        {"another prefix in another format does not count", {L"Y0.bmp"}, true, kPngExtension,
         Outcome::Saved, L"Z0.png", 1},
        {"a file of another extension does not count", {L"Z0.jpg", L"Z0.bmp.png"}, true,
         kBmpExtension, Outcome::Saved, L"Z0.bmp", 1},
        {"a stamp taken as BMP", {L"Z261222-091838.bmp"}, false, kPngExtension, Outcome::Saved,
         L"Z261222-091838-2.png", 1},
        {"a stamp's suffix taken as PNG",
         {L"Z261222-091838.bmp", L"Z261222-091838-2.png"}, false, kBmpExtension, Outcome::Saved,
         L"Z261222-091838-3.bmp", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFolder folder(c.existing);
        const CaptureNames names = c.counter ? CaptureNames::Counter(L"Z", 0, c.extension)
                                             : CaptureNames::TimeStamp(L"Z", date, time, c.extension);
        const FreeNameResult result = folder.SaveUnder(names);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.name, c.name) << Narrow(result.name);
        // With Z0.bmp, Z1.png and Z3.bmp present and PNG being saved, 0 is passed over by looking,
        // 1 is tried and found taken, and 2 is saved: two tries for three candidates.
        EXPECT_EQ(folder.tried().size(), c.tries);
    }

    // Every number taken in one format or the other leaves none.
    std::set<std::wstring> every;
    // Odd values get a BMP file and even ones a PNG file. For negative odd values the remainder is
    // -1, which still counts as true, so the formats alternate below zero as well.
    for (int i = -32768; i <= 32767; ++i) {
        every.insert(CounterFileName(L"Z", std::to_wstring(i), i % 2 ? kBmpExtension : kPngExtension));
    }
    FakeFolder full(every);
    // Starting at 7 the search wraps round and gives up at 6. The name reported has the extension
    // being saved.
    const FreeNameResult result = full.SaveUnder(CaptureNames::Counter(L"Z", 7, kPngExtension));
    EXPECT_EQ(result.outcome, Outcome::EveryNameTaken);
    EXPECT_EQ(result.name, L"Z6.png") << Narrow(result.name);
}

TEST(FreeNameTest, RefusedNamesAndFailuresStopOrArePassedOver) {
    using Outcome = FreeNameResult::Outcome;
    // A name that cannot be saved ends the search only when it is the first one. Later ones are
    // skipped without an attempt: from COM0, which is taken, the search passes the devices COM1 to
    // COM9 and saves COM10, two tries in all. A failed save stops at once, so Z0 and Z1 taken and
    // Z2 failing make three tries.
    struct Case {
        const char* what;
        const wchar_t* prefix;
        std::int16_t shown;
        std::set<std::wstring> existing;
        const wchar_t* failOn;
        Outcome outcome;
        const wchar_t* name;
        std::size_t tries;
    } const cases[] = {
        {"the first name is a device", L"COM", 1, {}, L"", Outcome::Refused, L"COM1.bmp", 0},
        {"a bad character refuses at once", L"a|b", 0, {}, L"", Outcome::Refused, L"a|b0.bmp", 0},
        {"later device names are passed over", L"COM", 0, {L"COM0.bmp"}, L"", Outcome::Saved,
         L"COM10.bmp", 2},
        {"a failure stops the search", L"Z", 0, CounterFiles(L"Z", 0, 1), L"Z2.bmp",
         Outcome::Failed, L"Z2.bmp", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFolder folder(c.existing);
        folder.failOn = c.failOn;
        const FreeNameResult result =
            folder.SaveUnder(CaptureNames::Counter(c.prefix, c.shown, kBmpExtension));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.name, c.name) << Narrow(result.name);
        EXPECT_EQ(folder.tried().size(), c.tries);
        // Compares two truth values, so it checks both directions: a refusal carries a text, and
        // the other outcomes carry none.
        EXPECT_EQ(result.outcome == Outcome::Refused, !result.refusal.empty());
    }
}

TEST(FileNameTest, NamesThatCannotBeSaved) {
    // The groups are: a colon anywhere but after a drive letter (a digit is none), characters
    // Windows forbids, a part ending in a dot or space, no file name after the last separator, and
    // device names. A device name counts in any letter case, with any extension, with a space
    // before the dot, and with the superscript digit of "COM¹".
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
    // Near misses of the refused names. "COM0", "COM10", "nulx" and "CON0" only resemble devices,
    // a colon after a single drive letter is allowed, and so are doubled separators. A device name
    // as a folder, as in "CON\Zen0.bmp", passes, because that check concerns the last part of the
    // path.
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

// Device and NT paths lead out of the file system, whichever separator they
// use and however GLOBALROOT is spelled; network shares and names that only
// look alike stay ordinary.
TEST(FileNameTest, NamesLeadingOutOfTheFileSystemAreRefusedAsSuch) {
    const wchar_t* refused[] = {
        L"\\\\.\\pipe\\a0.bmp", L"\\\\.\\C:\\a0.bmp", L"//./pipe/a0.bmp", L"\\/.\\pipe\\a0.bmp",
        L"\\\\.", L"\\\\?\\C:\\a0.bmp", L"//?/C:/a0.bmp", L"\\\\?\\UNC\\server\\share\\a0.bmp",
        L"\\??\\C:\\a0.bmp", L"/\?\?/C:/a0.bmp", L"\\\\.\\GLOBALROOT\\Device\\Null\\a0.bmp",
        L"\\\\?\\globalroot\\Device\\HarddiskVolume1\\a0.bmp", L"Shots\\GlobalRoot\\a0.bmp",
        L"C:\\GLOBALROOT\\a0.bmp", L"\\\\server\\GLOBALROOT\\a0.bmp", L"GLOBALROOT/a0.bmp",
    };
    for (const wchar_t* name : refused) {
        const std::optional<std::wstring> problem = FileNameProblem(name);
        // An ASSERT, not an EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(problem.has_value()) << Narrow(name);
        // Some of these names also contain a question mark or a second colon, which would be
        // refused anyway. Looking for this wording makes sure the device path is the reason given.
        EXPECT_NE(problem->find(L"names a device or a path inside the system"), std::wstring::npos)
            << Narrow(name) << ": " << Narrow(*problem);
    }
    // A server name may begin with a dot, and a lone dot after a single separator is just the
    // current folder. GLOBALROOT counts only as a complete part, so a longer word or one split
    // over two parts passes.
    const wchar_t* accepted[] = {
        L"\\\\server\\share\\a0.bmp", L"//server/share/a0.bmp", L"\\\\.server\\share\\a0.bmp",
        L"\\.\\a0.bmp", L"Shots\\.\\a0.bmp", L"GLOBALROOT0.bmp", L"Shots\\GLOBALROOTS\\a0.bmp",
        L"Shots\\GLOBAL\\ROOT\\a0.bmp",
    };
    for (const wchar_t* name : accepted) {
        EXPECT_FALSE(FileNameProblem(name).has_value()) << Narrow(name);
    }
}

// The separator before the file name is dropped, except where it is the root itself: "D:\" and "\"
// keep theirs. "D:" has none to drop and must stay different from "D:\", since it means the
// current folder of that drive.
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

// Unlike FolderOf, DirectoryPartOf keeps the last separator as it was typed, so another file name
// can be put directly behind the result and land in the same folder. "D:" gets no separator added,
// which would turn it into the root of the drive.
TEST(FileNameTest, WhereTheFileIsWrittenBeforeItIsNamed) {
    struct Case {
        const wchar_t* name;
        const wchar_t* directory;
    } const cases[] = {
        {L"Zen0.bmp", L""},
        {L"Shots\\Zen0.bmp", L"Shots\\"},
        {L"Shots/Zen/0.bmp", L"Shots/Zen/"},
        {L"..\\Zen0.bmp", L"..\\"},
        {L"D:\\Zen0.bmp", L"D:\\"},
        {L"D:Zen0.bmp", L"D:"},
        {L"\\Zen0.bmp", L"\\"},
        {L"\\\\server\\share\\Zen0.bmp", L"\\\\server\\share\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectoryPartOf(c.name), c.directory) << Narrow(c.name);
    }
}

}  // namespace
}  // namespace glint
