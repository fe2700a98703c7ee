// No capture ever replaces a file: after a restart the counter moves past
// the earlier captures, time stamps within one second get "-2", "-3", ...,
// files of other programs count too, and with every name taken the user is
// told and nothing is written.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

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
    ASSERT_TRUE(WaitFor([&] { return glint_->FindDialog() || directory_.Files().size() != files; }))
        << "neither a message nor a file";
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
