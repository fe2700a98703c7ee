// The picture viewer at its limits, with files the test makes: palette
// indices beyond the palette, pictures a million pixels wide or tall,
// pictures at the pixel cap (a PNG of 8192 x 8192, BMP rows of 67 million
// pixels) within twice a capture's memory, a file of a million empty image
// chunks that the next selection passes over, the viewer closed while a
// picture at the cap loads, and a folder of 100,000 files listed while the
// main window answers.
#include <windows.h>

#include <gtest/gtest.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/menu_ids.h"
#include "glint_process.h"
#include "platform/handles.h"
#include "png/png_format.h"
#include "tests/support/made_up_png.h"
#include "tests/support/reference_bmp.h"
#include "viewer_fixture.h"
#include "window_pixels.h"

namespace e2e {
namespace {

using namespace viewer;
namespace png = glint::made_up_png;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xffffff;

// 8192 x 8192 RGBA, 16 bits a sample, opaque blue: 64 megapixels, 512 MB of
// samples.
Bytes BlueAtTheCap() {
    const std::uint8_t blue16[8] = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    return png::UniformFile(8192, 8192, 16, glint::kPngRgba, blue16);
}

// The bytes the process has committed (Wine leaves PrivateUsage at 0, so
// the page file's share, which it counts).
double CommittedBytes(DWORD pid) {
    const glint::unique_handle process(
        ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!process || !::K32GetProcessMemoryInfo(process.get(), &counters, sizeof counters)) {
        return -1;
    }
    return static_cast<double>(counters.PagefileUsage);
}

int Threads(DWORD pid) {
    const glint::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
         more = ::Thread32Next(snapshot.get(), &entry)) {
        count += entry.th32OwnerProcessID == pid;
    }
    return count;
}

// 16 x 16 of one colour through a palette of one entry.
Bytes OneEntryPalette(std::uint8_t index, std::uint32_t colour) {
    const std::uint32_t palette[1] = {colour};
    return png::File(16, 16, 8, glint::kPngIndexed, png::IndexRows(16, 16, Bytes(256, index)),
                     palette);
}

class ViewerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { settings::Clear(); }
    void TearDown() override {
        glint_.reset();
        settings::Clear();
    }
    void Start(const TempDirectory& directory) {
        settings::Write(L"SaveFormat", L"PNG");
        glint_ = std::make_unique<Glint>(directory.path());
        ASSERT_TRUE(glint_->Started()) << glint_->StartProblem();
    }
    // The peak working set, in bytes, of a fresh program that has shown
    // `name`, the only file of its folder.
    double PeakWhileShowing(const wchar_t* name, const Bytes& file, std::uint32_t colour) {
        TempDirectory directory;
        WriteBytes(directory.File(name), file);
        Start(directory);
        const HWND viewer = OpenViewer(*glint_, 1);
        if (!viewer) return -1;
        Select(viewer, 0);
        if (!WaitFor([&] { return ShowsOnly(viewer, colour); }, std::chrono::seconds(60))) {
            ADD_FAILURE() << "the picture did not show";
            return -1;
        }
        const glint::unique_handle process(
            ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, glint_->pid()));
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        const bool read =
            process && ::K32GetProcessMemoryInfo(process.get(), &counters, sizeof counters);
        glint_.reset();
        return read ? static_cast<double>(counters.PeakWorkingSetSize) : -1;
    }

    std::unique_ptr<Glint> glint_;
};

TEST_F(ViewerLimitsTest, IndicesBeyondThePaletteAreBlackAndMillionPixelSidesShow) {
    TempDirectory directory;
    const std::uint8_t white[1] = {0xff}, black[1] = {0x00};
    WriteBytes(directory.File(L"a-red.png"), OneEntryPalette(0, kRed));
    WriteBytes(directory.File(L"b-beyond.png"), OneEntryPalette(200, kRed));
    WriteBytes(directory.File(L"c-wide.png"),
               png::UniformFile(1'000'001, 8, 8, glint::kPngGrey, white));
    WriteBytes(directory.File(L"d-tall.png"),
               png::UniformFile(1, 1'000'001, 8, glint::kPngGrey, black));
    ASSERT_NO_FATAL_FAILURE(Start(directory));
    const HWND viewer = OpenViewer(*glint_, 4);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(Entries(viewer).size(), 4u);
    const struct {
        int index;
        std::uint32_t colour;
    } cases[] = {{1, kBlack}, {2, kWhite}, {3, kBlack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Select(viewer, 0);
        ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == 0 && ShowsOnly(viewer, kRed); }));
        Select(viewer, c.index);
        EXPECT_TRUE(
            WaitFor([&] { return Selected(viewer) == c.index && ShowsOnly(viewer, c.colour); },
                    std::chrono::seconds(30)));
    }
    EXPECT_FALSE(glint_->Exited());
}

TEST_F(ViewerLimitsTest, APictureAtTheCapTakesAtMostTwiceTheMemoryOfACapture) {
    // A capture's 640 x 480 as the program saves it, 24-bit.
    const std::vector<std::uint32_t> pixels(640 * 480, kBlue);
    const double capture = PeakWhileShowing(L"capture.png", png::RgbFile(640, 480, pixels), kBlue);
    const double atCap = PeakWhileShowing(L"cap.png", BlueAtTheCap(), kBlue);
    // An interlaced picture at its own cap, 4 megapixels, gathered whole.
    const std::uint8_t blue8[4] = {0, 0, 0xff, 0xff};
    const double interlaced = PeakWhileShowing(
        L"interlaced.png", png::UniformFile(2048, 2048, 8, glint::kPngRgba, blue8, {}, 1, true),
        kBlue);
    ASSERT_GT(capture, 0);
    ASSERT_GT(atCap, 0);
    ASSERT_GT(interlaced, 0);
    EXPECT_LE(atCap, 2 * capture) << "peak working set " << atCap / 1048576 << " MB against "
                                  << capture / 1048576 << " MB for a capture";
    EXPECT_LE(interlaced, 2 * capture) << "peak working set " << interlaced / 1048576
                                       << " MB against " << capture / 1048576 << " MB";
    std::printf("[ measured ] peak working set at the cap %.1f MB, interlaced at 4 megapixels "
                "%.1f MB, a capture %.1f MB (%.2f x, %.2f x)\n",
                atCap / 1048576, interlaced / 1048576, capture / 1048576, atCap / capture,
                interlaced / capture);
}

TEST_F(ViewerLimitsTest, BmpRowsAtTheCapTakeAtMostTwiceTheMemoryOfACapture) {
    const std::vector<std::uint32_t> pixels(640 * 480, kBlue);
    const double capture = PeakWhileShowing(L"capture.png", png::RgbFile(640, 480, pixels), kBlue);
    ASSERT_GT(capture, 0);
    // 67,108,864 x 1: plain at 1 bit a pixel (8 MB, every pixel blue), and
    // RLE8 of a few bytes (runs of blue for the whole row).
    constexpr std::int32_t kWidth = 64 * 1024 * 1024;
    Bytes plain = glint::MadeUpBmpHeader(kWidth, 1, 1, glint::kBiRgb, {kRed, kBlue}, kWidth / 8);
    plain.resize(plain.size() + kWidth / 8, 0xff);
    Bytes stream;
    for (std::int32_t x = 0; x < kWidth; x += 128) stream.insert(stream.end(), {128, 1});
    stream.insert(stream.end(), {0, 1});
    Bytes rle = glint::MadeUpBmpHeader(kWidth, 1, 8, glint::kBiRle8, {kRed, kBlue}, stream.size());
    rle.insert(rle.end(), stream.begin(), stream.end());
    const struct {
        const wchar_t* name;
        const Bytes* file;
    } cases[] = {{L"plain.bmp", &plain}, {L"rle.bmp", &rle}};
    for (const auto& c : cases) {
        const double peak = PeakWhileShowing(c.name, *c.file, kBlue);
        ASSERT_GT(peak, 0);
        EXPECT_LE(peak, 2 * capture) << "peak working set " << peak / 1048576 << " MB against "
                                     << capture / 1048576 << " MB for a capture";
        std::printf("[ measured ] peak working set showing %ls %.1f MB (%.2f x a capture's)\n",
                    c.name, peak / 1048576, peak / capture);
    }
}

TEST_F(ViewerLimitsTest, AMillionEmptyImageChunksArePassedOverAtOnce) {
    TempDirectory directory;
    const std::uint8_t lime[3] = {0, 0xff, 0};
    WriteBytes(directory.File(L"a-red.png"), OneEntryPalette(0, kRed));
    WriteBytes(directory.File(L"b-chunks.png"),
               png::UniformFile(8, 8, 8, glint::kPngRgb, lime, {}, 1'000'000));
    WriteBytes(directory.File(L"c-blue.png"), OneEntryPalette(0, kBlue));
    ASSERT_NO_FATAL_FAILURE(Start(directory));
    const HWND viewer = OpenViewer(*glint_, 3);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(Entries(viewer).size(), 3u);

    // The many chunks are a valid picture, shown in its turn.
    Select(viewer, 1);
    ASSERT_TRUE(WaitFor([&] { return ShowsOnly(viewer, kLime); }, std::chrono::seconds(60)));

    // The blue one from the red one, and from the chunks just selected: the
    // quickest of three rounds each, so a busy moment does not count.
    double plain = 1e9, passing = 1e9;
    for (int round = 0; round < 3; ++round) {
        Select(viewer, 0);
        ASSERT_TRUE(WaitFor([&] { return ShowsOnly(viewer, kRed); }));
        auto start = Clock::now();
        Select(viewer, 2);
        ASSERT_TRUE(WaitFor([&] { return ShowsOnly(viewer, kBlue); }));
        plain = std::min(plain,
                         std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        Select(viewer, 0);
        ASSERT_TRUE(WaitFor([&] { return ShowsOnly(viewer, kRed); }));
        Select(viewer, 1);
        start = Clock::now();
        PressKeys({VK_DOWN});
        ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == 2 && ShowsOnly(viewer, kBlue); }));
        passing = std::min(passing,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf(
        "[ measured ] blue shown %.0f ms after its selection, %.0f ms passing over the "
        "chunks\n",
        plain, passing);
    EXPECT_LE(passing, plain + 100) << "the chunks held the next selection back";
}

TEST_F(ViewerLimitsTest, ClosingWhileAPictureAtTheCapLoadsHoldsNothingBack) {
    TempDirectory directory;
    WriteBytes(directory.File(L"cap.png"), BlueAtTheCap());
    ASSERT_NO_FATAL_FAILURE(Start(directory));
    const DWORD pid = glint_->pid();
    const double privateAtStart = CommittedBytes(pid);
    const int threadsAtStart = Threads(pid);
    ASSERT_GT(privateAtStart, 0);
    double slowest = 0;
    // Four times, as a user who opens the viewer, selects the big file and
    // closes the viewer while it loads.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const HWND viewer = OpenViewer(*glint_, 1);
        ASSERT_NE(viewer, nullptr);
        Select(viewer, 0);
        std::string differ;
        ASSERT_TRUE(WaitFor([&] {
            return ShowsMessage(viewer, L"cap.png: loading the picture...", differ);
        })) << "the load was under way: "
            << differ;
        ::PostMessageW(viewer, WM_CLOSE, 0, 0);
        // The main window's answers from the close on, until the viewer has
        // gone and a moment after.
        auto gone = Clock::time_point::max();
        for (;;) {
            const auto asked = Clock::now();
            DWORD_PTR ignored = 0;
            ASSERT_NE(
                ::SendMessageTimeoutW(glint_->main(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored),
                0);
            const auto answered = Clock::now();
            slowest = std::max(slowest,
                               std::chrono::duration<double, std::milli>(answered - asked).count());
            if (gone == Clock::time_point::max() && !::IsWindow(viewer)) gone = answered;
            if (answered - gone > std::chrono::milliseconds(200)) break;
            ASSERT_LT(answered - asked, std::chrono::seconds(10));
        }
    }
    std::printf("[ measured ] the main window's slowest answer while the viewer closed: %.1f ms\n",
                slowest);
    EXPECT_LE(slowest, 50.0);
    // No load outlives its window: its thread ends and its memory goes.
    EXPECT_TRUE(WaitFor([&] { return Threads(pid) <= threadsAtStart; }))
        << Threads(pid) << " threads against " << threadsAtStart << " at the start";
    double privateNow = 0;
    EXPECT_TRUE(WaitFor([&] {
        privateNow = CommittedBytes(pid);
        return privateNow <= privateAtStart + 16 * 1048576.0;
    })) << privateNow / 1048576
        << " MB committed against " << privateAtStart / 1048576 << " MB at the start";
    EXPECT_FALSE(glint_->Exited());
}

// The main window's answers to WM_NULL from now until `done` holds and a
// moment after: the slowest, in milliseconds; `check` runs after each
// answer. Negative when the window stops answering or `done` never holds.
double SlowestAnswerUntil(HWND main, const std::function<bool()>& done,
                          const std::function<void()>& check = [] {}) {
    double slowest = 0;
    const auto start = Clock::now();
    auto finished = Clock::time_point::max();
    for (;;) {
        const auto asked = Clock::now();
        DWORD_PTR ignored = 0;
        if (!::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored)) return -1;
        const auto answered = Clock::now();
        slowest =
            std::max(slowest, std::chrono::duration<double, std::milli>(answered - asked).count());
        check();
        if (finished == Clock::time_point::max() && done()) finished = answered;
        if (answered - finished > std::chrono::milliseconds(200)) return slowest;
        if (answered - start > std::chrono::seconds(120)) return -1;
    }
}

TEST_F(ViewerLimitsTest, AHundredThousandFilesAreListedWhileTheMainWindowAnswers) {
    // Making the files takes Wine minutes, and the listing owes nothing to
    // the display: it is measured in one set-up.
    // (A 24-bit display reports 32 bits a pixel.)
    if (DisplayDepth() < 24 || DisplayDpi() != 96) {
        GTEST_SKIP() << "the listing is measured once, on the 24-bit display at 96 dpi";
    }
    // Zen0.bmp, Zen0.png, Zen1.bmp, ... in reading order; empty, since
    // only their names matter here.
    constexpr std::size_t kAll = 100'000;
    const auto nameAt = [](std::size_t index) {
        return L"Zen" + std::to_wstring(index / 2) + (index % 2 ? L".png" : L".bmp");
    };
    TempDirectory directory;
    const auto made = Clock::now();
    // A few at once: each costs Wine a round trip to its server.
    constexpr std::size_t kMakers = 8;
    std::atomic<std::size_t> failed{kAll};
    std::vector<std::thread> makers;
    for (std::size_t maker = 0; maker < kMakers; ++maker) {
        makers.emplace_back([&, maker] {
            for (std::size_t i = maker; i < kAll; i += kMakers) {
                // Named exactly: a name looked up regardless of case costs
                // Wine a read of the whole folder.
                const glint::unique_hfile file(::CreateFileW(
                    directory.File(nameAt(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_POSIX_SEMANTICS, nullptr));
                if (!file) failed = i;
            }
        });
    }
    for (std::thread& maker : makers) maker.join();
    ASSERT_EQ(failed.load(), kAll) << Narrow(nameAt(failed)) << " could not be made";
    std::printf("[ measured ] %zu files made in %.1f s\n", kAll,
                std::chrono::duration<double>(Clock::now() - made).count());
    ASSERT_NO_FATAL_FAILURE(Start(directory));
    const DWORD pid = glint_->pid();
    const int threadsAtStart = Threads(pid);
    const HWND main = glint_->main();
    const auto count = [](HWND viewer) {
        return static_cast<std::size_t>(::SendMessageW(List(viewer), LB_GETCOUNT, 0, 0));
    };

    // Opened as its menu item opens it; an entry is selected with the keys
    // as soon as there are names to select, while the rest come.
    const auto opened = Clock::now();
    ::PostMessageW(main, WM_COMMAND, glint::kMnuToolsPix, 0);
    HWND viewer = nullptr;
    std::vector<std::size_t> partial;  // the counts seen while the list filled
    std::size_t selectedAt = 0;
    double firstNames = 0;
    const double slowest = SlowestAnswerUntil(
        main, [&] { return viewer && count(viewer) >= kAll; },
        [&] {
            if (!viewer) viewer = glint_->TopWindow(design::kForm.name);
            if (!viewer) return;
            const std::size_t now = count(viewer);
            if (now == 0 || now >= kAll) return;
            if (partial.empty() || partial.back() != now) partial.push_back(now);
            if (selectedAt) return;
            firstNames = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
            ::SendMessageW(List(viewer), WM_KEYDOWN, VK_HOME, 0);
            ::SendMessageW(List(viewer), WM_KEYDOWN, VK_DOWN, 0);
            selectedAt = now;
        });
    const double filled = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    ASSERT_NE(viewer, nullptr) << "the viewer did not open";
    std::printf("[ measured ] the main window's slowest answer while the viewer listed %zu files: "
                "%.1f ms; first names after %.0f ms, all in %.0f ms, %zu counts seen between\n",
                kAll, slowest, firstNames, filled - 200, partial.size());
    ASSERT_GE(slowest, 0) << "the main window stopped answering, or the list never filled";
    EXPECT_LE(slowest, 100.0);
    EXPECT_GE(partial.size(), 2u) << "the list did not fill a batch at a time";
    ASSERT_GT(selectedAt, 0u) << "no entry could be selected while the list filled";

    // In reading order, and the entry selected early still the one selected.
    EXPECT_EQ(count(viewer), kAll);
    for (std::size_t i = 0; i < kAll; i += 997) {
        wchar_t text[64] = {};
        ASSERT_LT(::SendMessageW(List(viewer), LB_GETTEXTLEN, i, 0), 64);
        ::SendMessageW(List(viewer), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        ASSERT_EQ(std::wstring(text), nameAt(i)) << "entry " << i;
    }
    EXPECT_EQ(Selected(viewer), 1) << "selected when " << selectedAt << " names were in";
    std::string differ;
    const std::wstring says =
        L"Zen0.png: " + std::wstring(glint::PngProblemText(glint::PngProblem::Empty));
    EXPECT_TRUE(WaitFor([&] { return ShowsMessage(viewer, says, differ); })) << differ;
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(viewer); }));

    // Closed while it lists: as soon as it opens (the folder still being
    // read), and once the first names are in.
    for (const bool namesIn : {false, true}) {
        SCOPED_TRACE(namesIn ? "closed as the names went in" : "closed as it opened");
        ::PostMessageW(main, WM_COMMAND, glint::kMnuToolsPix, 0);
        viewer = nullptr;
        std::size_t atClose = 0;
        const double closing = SlowestAnswerUntil(
            main, [&] { return viewer && !::IsWindow(viewer); },
            [&] {
                if (viewer) return;
                const HWND found = glint_->TopWindow(design::kForm.name);
                if (!found || (namesIn && count(found) == 0)) return;
                atClose = count(found);
                ::PostMessageW(found, WM_CLOSE, 0, 0);
                viewer = found;
            });
        std::printf("[ measured ] the main window's slowest answer, the viewer closed with %zu "
                    "names in: %.1f ms\n",
                    atClose, closing);
        ASSERT_GE(closing, 0);
        EXPECT_LE(closing, 100.0);
        EXPECT_LT(atClose, kAll) << "closed only once listed";
    }
    // The abandoned reading ends on its own.
    EXPECT_TRUE(WaitFor([&] { return Threads(pid) <= threadsAtStart; }))
        << Threads(pid) << " threads against " << threadsAtStart << " at the start";
    EXPECT_FALSE(glint_->Exited());
}

}  // namespace
}  // namespace e2e
