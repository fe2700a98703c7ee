// No capture ever replaces a file: after a restart the counter moves past
// the earlier captures, time stamps within one second get "-2", "-3", ...,
// files of other programs count too, and with every name taken the user is
// told and nothing is written; a name taken while the file is being named
// moves on too.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "breakpoint_watch.h"
#include "capture_fixture.h"

namespace e2e {
namespace {

// What identifies a file on disk beside its bytes: a file replaced, even by
// the same bytes, has another index and another time of writing.
struct FileIdentity {
    std::vector<std::uint8_t> bytes;
    ULONGLONG index = 0;
    ULONGLONG written = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::wstring& path) {
    FileIdentity identity;
    identity.bytes = ReadFileBytes(path);
    const glint::unique_hfile file(::CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (file && ::GetFileInformationByHandle(file.get(), &info)) {
        identity.index = (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        identity.written =
            (ULONGLONG{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    }
    return identity;
}

void WriteText(const std::wstring& path, const std::string& text) {
    std::ofstream(path.c_str(), std::ios::binary) << text;
}

std::wstring Stamp(const SYSTEMTIME& t) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%02d%02d%02d-%02d%02d%02d", t.wYear % 100, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

// The local time `seconds` from `t`.
SYSTEMTIME Later(const SYSTEMTIME& t, int seconds) {
    FILETIME file{};
    ::SystemTimeToFileTime(&t, &file);
    ULARGE_INTEGER value{};
    value.LowPart = file.dwLowDateTime;
    value.HighPart = file.dwHighDateTime;
    value.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ULL;
    file.dwLowDateTime = value.LowPart;
    file.dwHighDateTime = value.HighPart;
    SYSTEMTIME later{};
    ::FileTimeToSystemTime(&file, &later);
    return later;
}

using NamingTest = CaptureTest;

TEST_F(NamingTest, ARestartLeavesEarlierCapturesAsTheyAreAndGoesOnAfterThem) {
    // Yesterday: three captures of the program, and three files of the same
    // names from elsewhere.
    for (int i = 0; i < 3; ++i) {
        PressCapture();
        ASSERT_TRUE(Saved(L"ZenthaPix" + std::to_wstring(i) + L".bmp"));
    }
    for (int i = 3; i < 6; ++i) {
        WriteText(directory_.File(L"ZenthaPix" + std::to_wstring(i) + L".bmp"),
                  "someone else's " + std::to_string(i));
    }
    std::map<std::wstring, FileIdentity> before;
    for (const std::wstring& name : directory_.Files()) before[name] = IdentityOf(directory_.File(name));
    ASSERT_EQ(before.size(), 6u);

    CloseGlint();
    StartGlint();
    EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"0"); }))
        << "the counter starts at 0 again";
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix6.bmp")) << "the first free name";
    ExpectSavedPattern(L"ZenthaPix6.bmp");
    EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"7"); }))
        << "the counter shows the next value after the name taken";
    for (const auto& [name, identity] : before) {
        EXPECT_TRUE(IdentityOf(directory_.File(name)) == identity)
            << Narrow(name) << " was touched";
    }
    EXPECT_EQ(directory_.Files().size(), 7u) << "nothing else was written";

    PressCapture();
    EXPECT_TRUE(Saved(L"ZenthaPix7.bmp"));
}

TEST_F(NamingTest, TwoTimeStampCapturesInOneSecondGiveTwoFiles) {
    DoubleClickSaveType();
    // Two presses, the second waiting while the first runs; now and then the
    // pair falls on two sides of a second, and is tried again.
    bool sameSecond = false;
    for (int pair = 0; pair < 5 && !sameSecond; ++pair) {
        const std::size_t before = directory_.Files().size();
        PressCapture();
        PressCapture();
        ASSERT_TRUE(WaitFor([&] { return HoldsNamedFiles(before + 2); }))
            << "two presses, two files";
        ASSERT_TRUE(glint_->Settled());
        ASSERT_EQ(glint_->FindDialog(), nullptr) << Narrow(Glint::DialogText(glint_->FindDialog()));
        std::map<std::wstring, int> perStamp;  // "ZenthaPix" + yymmdd-hhmmss, files with it
        for (const std::wstring& name : directory_.Files()) ++perStamp[name.substr(0, 9 + 13)];
        for (const auto& [stamp, count] : perStamp) {
            if (count < 2) continue;
            sameSecond = true;
            EXPECT_EQ(directory_.Files().size(), before + 2);
            const std::wstring plain = stamp + L".bmp";
            const std::wstring second = stamp + L"-2.bmp";
            ExpectSavedPattern(plain);
            ExpectSavedPattern(second);
        }
    }
    EXPECT_TRUE(sameSecond) << "no two captures fell within one second in five tries";
}

TEST_F(NamingTest, StampedNamesTakenElsewhereGetTheNextSuffixAndAreLeftAlone) {
    DoubleClickSaveType();
    // The stamped name and its "-2" taken for each of the next ten seconds.
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    std::map<std::wstring, FileIdentity> taken;
    for (int s = 0; s < 10; ++s) {
        const std::wstring stamp = L"ZenthaPix" + Stamp(Later(now, s));
        for (const std::wstring& name : {stamp + L".bmp", stamp + L"-2.bmp"}) {
            WriteText(directory_.File(name), "taken");
            taken[name] = IdentityOf(directory_.File(name));
        }
    }
    PressCapture();
    ASSERT_TRUE(WaitFor([&] { return HoldsNamedFiles(taken.size() + 1); }));
    ASSERT_TRUE(glint_->Settled());
    ASSERT_EQ(glint_->FindDialog(), nullptr) << Narrow(Glint::DialogText(glint_->FindDialog()));
    std::wstring saved;
    for (const std::wstring& name : directory_.Files()) {
        if (!taken.count(name)) saved = name;
    }
    ASSERT_EQ(saved.size(), 9 + 13 + 6u) << "ZenthaPix, yymmdd-hhmmss, -3.bmp: " << Narrow(saved);
    EXPECT_EQ(saved.substr(9 + 13), L"-3.bmp") << Narrow(saved);
    EXPECT_TRUE(taken.count(saved.substr(0, 9 + 13) + L".bmp")) << "within the ten seconds";
    ExpectSavedPattern(saved);
    for (const auto& [name, identity] : taken) {
        EXPECT_TRUE(IdentityOf(directory_.File(name)) == identity) << Narrow(name) << " was touched";
    }
}

// What another program meets as it makes a file of the very name the capture
// is being renamed to, with the capture written and the rename under way.
struct RaceSeen {
    bool stopped = false;      // the program stopped at its rename
    std::wstring target;       // the name asked for, as the rename was given it
    bool existedBefore = true;  // that name, before this program made it
    DWORD madeError = 0;       // making it: 0, or the system's error
    FileIdentity made;
    std::vector<std::wstring> temporaries;  // the capture's file, unnamed yet
    DWORD openError = 0;    // opening it to read, sharing everything
    DWORD deleteError = 0;  // deleting it by name
};

// A program that makes the file between the capture's write and its rename,
// at the last moment: the program is stopped at the entry of the rename
// (SetFileInformationByHandle with FileRenameInfo), the capture complete on
// disk under its temporary name. The rename must refuse the name, and the
// capture take the next, leaving the other program's file as it was; and the
// capture's own file, held by the save, can be neither opened nor deleted by
// anyone else meanwhile.
TEST_F(NamingTest, ANameTakenJustBeforeTheRenameMovesOnAndIsLeftAlone) {
    SetPrefix(L"Race");
    const std::wstring taken = directory_.File(L"Race0.bmp");
    std::mutex mutex;
    RaceSeen seen;
    BreakpointWatch watch(
        glint_->pid(), {{L"kernel32.dll", "SetFileInformationByHandle"}},
        [&](HANDLE process, std::size_t, const BreakpointWatch::Arguments& arguments) {
            if (arguments[1] != FileRenameInfo) return;  // the deletion of a file not used
            std::lock_guard<std::mutex> lock(mutex);
            if (seen.stopped) return;
            seen.stopped = true;
            seen.target =
                RemoteString(process, arguments[2] + offsetof(FILE_RENAME_INFO, FileName));
            seen.existedBefore = ::GetFileAttributesW(taken.c_str()) != INVALID_FILE_ATTRIBUTES;
            {
                const glint::unique_hfile file(::CreateFileW(taken.c_str(), GENERIC_WRITE, 0,
                                                             nullptr, CREATE_NEW, 0, nullptr));
                DWORD written = 0;
                if (!file || !::WriteFile(file.get(), "someone else's", 14, &written, nullptr)) {
                    seen.madeError = ::GetLastError();
                }
            }
            seen.made = IdentityOf(taken);
            for (const std::wstring& name : directory_.Files()) {
                if (name.ends_with(L".tmp")) seen.temporaries.push_back(name);
            }
            if (seen.temporaries.size() != 1) return;
            const std::wstring temporary = directory_.File(seen.temporaries[0]);
            ::SetLastError(0xdeadbeef);
            const glint::unique_hfile reader(::CreateFileW(
                temporary.c_str(), GENERIC_READ,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                nullptr));
            seen.openError = reader ? 0 : ::GetLastError();
            ::SetLastError(0xdeadbeef);
            seen.deleteError = ::DeleteFileW(temporary.c_str()) ? 0 : ::GetLastError();
        });
    ASSERT_TRUE(watch.Watching() && watch.Armed(0)) << watch.problem();

    PressCapture();
    ASSERT_TRUE(Saved(L"Race1.bmp"));
    ExpectSavedPattern(L"Race1.bmp");
    const RaceSeen race = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }();
    ASSERT_TRUE(race.stopped) << "the capture was named without a rename by its handle";
    EXPECT_TRUE(race.target.ends_with(L"\\Race0.bmp")) << Narrow(race.target);
    EXPECT_FALSE(race.existedBefore) << "the first name was free until the rename";
    ASSERT_EQ(race.madeError, 0u) << ErrorText(race.madeError);
    EXPECT_TRUE(IdentityOf(taken) == race.made) << "the other program's file was touched";
    EXPECT_EQ(race.made.bytes, (std::vector<std::uint8_t>{'s', 'o', 'm', 'e', 'o', 'n', 'e', ' ',
                                                          'e', 'l', 's', 'e', '\'', 's'}));
    ASSERT_EQ(race.temporaries.size(), 1u) << "the capture's file, written under its own name";
    EXPECT_EQ(race.openError, static_cast<DWORD>(ERROR_SHARING_VIOLATION))
        << "opening the capture's file: " << ErrorText(race.openError);
    EXPECT_NE(race.deleteError, 0u) << "the capture's file was deleted by name";
    EXPECT_EQ(directory_.Files(), (std::vector<std::wstring>{L"Race0.bmp", L"Race1.bmp"}))
        << "no temporary file is left behind";
    EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"2"); }))
        << "the counter goes on from the name taken";
}

// Wine looks through the whole folder for a name of another case before it
// makes a file, so a thousand names take a while: they are made for two
// seconds some way ahead (further on a busy machine), and the capture is
// pressed as soon as the clock gets there.
TEST_F(NamingTest, WithEveryNameTakenTheUserIsToldAndNothingIsWritten) {
    DoubleClickSaveType();
    SetPrefix(L"Z");
    constexpr int kSeconds = 2;
    auto clockPast = [](const std::wstring& stamp) {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        return Stamp(now) >= stamp;
    };
    std::wstring first;  // the first second prepared
    std::wstring end;    // the one after the last
    for (int lead = 3; lead <= 96 && first.empty(); lead *= 2) {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        const std::wstring from = Stamp(Later(now, lead));
        for (int s = 0; s < kSeconds; ++s) {
            const std::wstring stamp = L"Z" + Stamp(Later(now, lead + s));
            for (int suffix = 1; suffix <= 999; ++suffix) {
                const std::wstring name =
                    stamp + (suffix > 1 ? L"-" + std::to_wstring(suffix) : L"") + L".bmp";
                const glint::unique_hfile file(::CreateFileW(directory_.File(name).c_str(),
                                                             GENERIC_WRITE, 0, nullptr,
                                                             CREATE_ALWAYS, 0, nullptr));
                ASSERT_TRUE(file) << Narrow(name) << ": " << ErrorText(::GetLastError());
            }
        }
        // Made in time: the first second prepared has not begun yet.
        if (!clockPast(from)) {
            first = from;
            end = Stamp(Later(now, lead + kSeconds));
        }
    }
    ASSERT_FALSE(first.empty()) << "the names could not be made ahead of the clock";
    const std::size_t files = directory_.Files().size();
    ASSERT_TRUE(WaitFor([&] { return clockPast(first); }, 100s));
    PressCapture();
    // 999 names each looked at in both formats and tried: on a busy machine
    // that takes a while.
    ASSERT_TRUE(WaitFor([&] { return glint_->FindDialog() || directory_.Files().size() != files; },
                        60s))
        << "neither a message nor a file within 60 s";
    if (!glint_->FindDialog() && clockPast(end)) {
        GTEST_SKIP() << "the capture came after the seconds prepared for it";
    }
    std::wstring message;
    ASSERT_TRUE(Said(message));
    EXPECT_NE(message.find(L"every name it could take is in use"), std::wstring::npos)
        << Narrow(message);
    EXPECT_NE(message.find(L"-999.bmp\""), std::wstring::npos) << "names the last one tried";
    EXPECT_NE(message.find(L"Nothing was written"), std::wstring::npos);
    EXPECT_EQ(directory_.Files().size(), files) << "no file written, no temporary file left";
}

}  // namespace
}  // namespace e2e
