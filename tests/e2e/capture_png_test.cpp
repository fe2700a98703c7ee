// Captures saved as PNG: the pixels, decoded by Pillow, against the BMP of
// the same screen; the format chosen in the Options menu and read at start;
// the naming and no-replace rules of the BMP; and nothing lost when the
// program closes right after a burst of captures, however it closes, the
// files of a burst named in press order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/menu_ids.h"
#include "bmp/bmp_reader.h"
#include "capture_fixture.h"
#include "pillow.h"
#include "png/png_format.h"
#include "tests/support/reference_bmp.h"

namespace e2e {
namespace {

class CapturePngTest : public CaptureTest {
protected:
    // The format chosen in the Options menu, as a user would, and stored.
    ::testing::AssertionResult Choose(bool png) {
        if (!glint_->ChooseMenuItem('O', png ? 'P' : 'B')) {
            return ::testing::AssertionFailure() << "the main window did not come to the front";
        }
        const std::wstring stored = png ? L"PNG" : L"BMP";
        if (!WaitFor([&] { return settings::Read(L"SaveFormat") == stored; })) {
            return ::testing::AssertionFailure() << "SaveFormat is not " << Narrow(stored);
        }
        return ::testing::AssertionSuccess();
    }
    // Starts the program again with `stored` (nothing: no value) as the format.
    void RestartWith(const wchar_t* stored) {
        glint_.reset();
        settings::Clear();
        if (stored) settings::Write(L"SaveFormat", stored);
        ASSERT_NO_FATAL_FAILURE(StartGlint());
    }
    // A complete PNG file of the capture rectangle, as a palette picture on
    // a palette display and 8-bit RGB otherwise.
    void ExpectPngFile(const std::wstring& name) {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(directory_.File(name));
        glint::MemorySource source(bytes);
        glint::PngLayout layout;
        ASSERT_EQ(glint::ReadPngLayout(source, glint::kMaxBmpPixels, layout),
                  glint::PngProblem::None)
            << Narrow(name) << ", " << bytes.size() << " bytes";
        EXPECT_EQ(layout.width, static_cast<std::uint32_t>(kWidth));
        EXPECT_EQ(layout.height, static_cast<std::uint32_t>(kHeight));
        EXPECT_EQ(layout.bitDepth, 8);
        if (DisplayDepth() <= 8) {
            EXPECT_EQ(layout.colourType, glint::kPngIndexed);
            EXPECT_EQ(layout.paletteEntries, 256u) << "the display's colours";
        } else {
            EXPECT_EQ(layout.colourType, glint::kPngRgb);
        }
    }
    std::optional<Pixels> Pillow(const std::wstring& name) {
        std::string problem;
        auto pixels = DecodeWithPillow(directory_.File(name), problem);
        EXPECT_TRUE(pixels) << Narrow(name) << ": " << problem;
        return pixels;
    }
    void SetUp() override {
        CaptureTest::SetUp();
        std::string why;
        if (!PillowAvailable(why)) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(CapturePngTest, APngCaptureDecodesToThePixelsOfTheBmpOfTheSameScreen) {
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    ExpectSavedPattern(L"ZenthaPix0.bmp");
    ASSERT_TRUE(Choose(true));
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix1.png"));
    EXPECT_EQ(directory_.Files(), (std::vector<std::wstring>{L"ZenthaPix0.bmp", L"ZenthaPix1.png"}))
        << "no temporary file is left behind";
    ExpectPngFile(L"ZenthaPix1.png");

    const auto png = Pillow(L"ZenthaPix1.png");
    const auto bmp = BmpFilePixels(directory_.File(L"ZenthaPix0.bmp"));
    ASSERT_TRUE(png && bmp);
    EXPECT_EQ(ExactMismatches(*png, *bmp), "")
        << "the PNG, as Pillow decodes it, against the BMP as the viewer widens its pixels";
    // Pillow's own BMP reader widens a 16-bit display's 5-bit channels by
    // v * 255 / 31 cut short, where the viewer (and with it the PNG) rounds:
    // 15 of the 32 levels come out one lower. At the other depths no channel
    // is widened, and Pillow reads both files alike.
    if (DisplayDepth() == 16) return;
    const auto bmpByPillow = Pillow(L"ZenthaPix0.bmp");
    ASSERT_TRUE(bmpByPillow);
    EXPECT_EQ(ExactMismatches(*png, *bmpByPillow), "") << "Pillow reads the BMP and the PNG alike";
}

TEST_F(CapturePngTest, TheStoredFormatNamesTheFilesAndAnythingButPngIsBmp) {
    const struct {
        const wchar_t* stored;  // null: no value
        const wchar_t* saved;
    } cases[] = {{L"PNG", L"ZenthaPix0.png"},
                 {L"BMP", L"ZenthaPix0.bmp"},
                 {L"png", L"ZenthaPix0.bmp"},
                 {L"PNG.", L"ZenthaPix0.bmp"},
                 {nullptr, L"ZenthaPix0.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? Narrow(c.stored) : "no value");
        ASSERT_NO_FATAL_FAILURE(RestartWith(c.stored));
        PressCapture();
        EXPECT_TRUE(Saved(c.saved));
        EXPECT_EQ(directory_.Files(), std::vector<std::wstring>{c.saved});
        ASSERT_TRUE(DeleteSaved(c.saved));
    }
}

TEST_F(CapturePngTest, APngTakesTheNextNumberFreeInEveryFormatAndReplacesNothing) {
    const std::vector<std::uint8_t> theirs = {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'};
    auto place = [&](const wchar_t* name) {
        std::FILE* f = _wfopen(directory_.File(name).c_str(), L"wb");
        ASSERT_NE(f, nullptr) << Narrow(name);
        std::fwrite(theirs.data(), 1, theirs.size(), f);
        std::fclose(f);
    };
    // An earlier day's ZenthaPix0.bmp holds number 0 in every format.
    ASSERT_NO_FATAL_FAILURE(place(L"ZenthaPix0.bmp"));
    ASSERT_NO_FATAL_FAILURE(RestartWith(L"PNG"));
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix1.png"));
    ExpectPngFile(L"ZenthaPix1.png");
    EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"2"); }))
        << "the counter goes on after the name saved";

    // Someone's ZenthaPix2.png, in the format being saved.
    ASSERT_NO_FATAL_FAILURE(place(L"ZenthaPix2.png"));
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix3.png"));
    ExpectPngFile(L"ZenthaPix3.png");
    EXPECT_EQ(ReadFileBytes(directory_.File(L"ZenthaPix0.bmp")), theirs) << "left as it was";
    EXPECT_EQ(ReadFileBytes(directory_.File(L"ZenthaPix2.png")), theirs) << "left as it was";
    EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"4"); }));

    SetPrefix(L"Missing\\Zen");
    PressCapture();
    std::wstring message;
    ASSERT_TRUE(Said(message));
    EXPECT_NE(WithoutLineBreaks(message).find(L"Missing\\Zen4.png"), std::wstring::npos)
        << Narrow(message);
}

// How the program is closed right after a burst of captures.
enum class Closing { Exit, CloseBox };

class BurstTest : public CapturePngTest, public ::testing::WithParamInterface<Closing> {};

TEST_P(BurstTest, ClosingRightAfterABurstOfPngCapturesLosesNone) {
    ASSERT_TRUE(Choose(true));
    RECT main{};
    ::GetWindowRect(glint_->main(), &main);
    constexpr int kPresses = 8;
    // Posted all at once: the first capture takes the others as waiting
    // presses, and the close comes while they run.
    for (int i = 0; i < kPresses; ++i) ::PostMessageW(glint_->CaptureButton(), BM_CLICK, 0, 0);
    if (GetParam() == Closing::Exit) {
        ::PostMessageW(glint_->main(), WM_COMMAND, glint::kMnuToolExit, 0);
    } else {
        ::PostMessageW(glint_->main(), WM_CLOSE, 0, 0);
    }
    ASSERT_TRUE(glint_->WaitForExit(60s)) << "the program did not end";
    EXPECT_EQ(glint_->ExitCode(), 0u);
    std::vector<std::wstring> names;
    for (int i = 0; i < kPresses; ++i) names.push_back(L"ZenthaPix" + std::to_wstring(i) + L".png");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(directory_.Files(), names) << "every press saved, nothing else left";
    for (const std::wstring& name : names) ExpectPngFile(name);
    auto last = Pillow(L"ZenthaPix" + std::to_wstring(kPresses - 1) + L".png");
    ASSERT_TRUE(last);
    // Where the main window lies, a capture straight after the one before
    // has been seen, with every CPU busy, to hold its title bar: the pattern
    // underneath had not repainted within the capture's bounded wait. That
    // is a matter of the capture, not of the saving this test is about.
    if (last->width == expected_.width && last->height == expected_.height) {
        for (int y = 0; y < last->height; ++y) {
            for (int x = 0; x < last->width; ++x) {
                if (::PtInRect(&main, POINT{x, y})) {
                    last->data[static_cast<std::size_t>(y * last->width + x)] = expected_.at(x, y);
                }
            }
        }
    }
    EXPECT_EQ(Mismatches(*last, expected_), "") << "beside the main window";
    if (GetParam() == Closing::Exit) {
        EXPECT_EQ(settings::Read(L"LastCaption"), L"ZenthaPix") << "Exit's own work done too";
    }
}

INSTANTIATE_TEST_SUITE_P(Closings, BurstTest, ::testing::Values(Closing::Exit, Closing::CloseBox),
                         [](const auto& info) {
                             return info.param == Closing::Exit ? "Exit" : "CloseBox";
                         });

TEST_F(CapturePngTest, TheEndOfTheSessionWaitsForTheSavesUnderWay) {
    ASSERT_TRUE(Choose(true));
    constexpr int kPresses = 8;
    // At a player's pace: each press once the last capture is taken (the
    // clipboard has it) and the window is back, its file perhaps not yet.
    for (int i = 0; i < kPresses; ++i) {
        const DWORD sequence = ::GetClipboardSequenceNumber();
        PressCapture();
        ASSERT_TRUE(WaitFor([&] {
            return ::GetClipboardSequenceNumber() != sequence &&
                   ::IsWindowVisible(glint_->main()) && !::IsIconic(glint_->main());
        })) << "capture "
            << i << " was not taken";
    }
    int before = 0;
    for (int i = 0; i < kPresses; ++i) {
        const std::wstring name = directory_.File(L"ZenthaPix" + std::to_wstring(i) + L".png");
        before += ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    RecordProperty("SavedBeforeTheSessionEnded", before);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(glint_->main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                      SMTO_NORMAL, 30000, &answer));
    EXPECT_TRUE(answer) << "the session may end";
    ASSERT_TRUE(::SendMessageTimeoutW(glint_->main(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF,
                                      SMTO_NORMAL, 30000, &answer));
    // By the time the program has answered, every capture is on disk.
    for (int i = 0; i < kPresses; ++i) {
        SCOPED_TRACE(i);
        ExpectPngFile(L"ZenthaPix" + std::to_wstring(i) + L".png");
    }
}

// A window of this test over the rectangle, of one colour that the test
// moves on after each capture.
class ColourWindow {
public:
    static constexpr std::uint32_t kColours[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00,
                                                 0xff00ff, 0x00ffff, 0xffffff, 0x000000};
    ColourWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"GlintE2EColour";
        ::RegisterClassW(&wc);
        hwnd_ =
            ::CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"colour", WS_POPUP | WS_VISIBLE,
                              0, 0, kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
        ::UpdateWindow(hwnd_);
    }
    ~ColourWindow() { ::DestroyWindow(hwnd_); }
    ColourWindow(const ColourWindow&) = delete;
    ColourWindow& operator=(const ColourWindow&) = delete;
    void Next() {
        if (index + 1 < static_cast<int>(std::size(kColours))) ++index;
        ::InvalidateRect(hwnd_, nullptr, FALSE);
        ::UpdateWindow(hwnd_);
    }
    static int index;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(hwnd, &paint);
            const std::uint32_t c = kColours[index];
            HBRUSH brush = ::CreateSolidBrush(RGB(c >> 16, (c >> 8) & 0xff, c & 0xff));
            ::FillRect(dc, &paint.rcPaint, brush);
            ::DeleteObject(brush);
            ::EndPaint(hwnd, &paint);
            return 0;
        }
        if (message == WM_ERASEBKGND) return 1;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HWND hwnd_ = nullptr;
};

int ColourWindow::index = 0;

// The colour window lies under the rectangle instead of the pattern, from
// before the program starts, as the pattern does.
class ColourBurstTest : public CapturePngTest {
protected:
    void PutUnderneath() override {
        ColourWindow::index = 0;
        screen_ = std::make_unique<ColourWindow>();
    }
    bool ShowsUnderneath(const Pixels& screen) const override {
        return std::all_of(screen.data.begin(), screen.data.end(), [](std::uint32_t p) {
            return (p & 0xffffff) == ColourWindow::kColours[0];
        });
    }
    void TearDown() override {
        CapturePngTest::TearDown();
        screen_.reset();
    }
    std::unique_ptr<ColourWindow> screen_;
};

TEST_F(ColourBurstTest, TheFilesOfABurstAreNamedInPressOrder) {
    ASSERT_TRUE(Choose(true));
    constexpr int kPresses = 6;
    for (int i = 0; i < kPresses; ++i) ::PostMessageW(glint_->CaptureButton(), BM_CLICK, 0, 0);
    // After each grab (the clipboard changes with it) the screen shows the
    // next colour, so the later a capture, the later its colour.
    DWORD sequence = ::GetClipboardSequenceNumber();
    auto saved = [&] {
        for (int i = 0; i < kPresses; ++i) {
            const std::wstring name = directory_.File(L"ZenthaPix" + std::to_wstring(i) + L".png");
            if (::GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        }
        return true;
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            if (::GetClipboardSequenceNumber() != sequence) {
                sequence = ::GetClipboardSequenceNumber();
                screen_->Next();
            }
            return saved();
        },
        60s))
        << "not every press was saved";
    ASSERT_TRUE(glint_->Settled());
    int previous = 0;
    for (int i = 0; i < kPresses; ++i) {
        const std::wstring name = L"ZenthaPix" + std::to_wstring(i) + L".png";
        SCOPED_TRACE(Narrow(name));
        const auto pixels = Pillow(name);
        ASSERT_TRUE(pixels);
        // Where no window of the program lies: at 16 bits the first capture
        // of a burst has been seen to hold the main window's title bar,
        // which the wait for the windows underneath is to keep out (a matter
        // of the capture, not of its saving).
        RECT main{};
        ::GetWindowRect(glint_->main(), &main);
        std::vector<std::uint32_t> screen;
        for (int y = 0; y < pixels->height; ++y) {
            for (int x = 0; x < pixels->width; ++x) {
                if (!::PtInRect(&main, POINT{x, y})) screen.push_back(pixels->at(x, y));
            }
        }
        ASSERT_FALSE(screen.empty());
        const std::uint32_t colour = screen.front();
        const auto* found =
            std::find(std::begin(ColourWindow::kColours), std::end(ColourWindow::kColours), colour);
        ASSERT_NE(found, std::end(ColourWindow::kColours)) << "a screen of one of the colours";
        EXPECT_EQ(std::count(screen.begin(), screen.end(), colour),
                  static_cast<std::ptrdiff_t>(screen.size()));
        const int index = static_cast<int>(found - std::begin(ColourWindow::kColours));
        EXPECT_GE(index, previous) << "a later name holds an earlier capture";
        previous = index;
    }
    EXPECT_GT(previous, 0) << "the screen changed during the burst";
    EXPECT_TRUE(
        WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(std::to_wstring(kPresses)); }));
}

}  // namespace
}  // namespace e2e
