// The Capture command: what lands in the file and on the clipboard, how files
// are named, and what the user is told when a capture cannot be saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>

#include "app/frmMain_design.h"
#include "capture/bmp_file.h"
#include "glint_process.h"
#include "window_pixels.h"

namespace e2e {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A colour for every position of the captured rectangle. Every channel is a
// multiple of 8, so a 16-bit display (5-5-5 or 5-6-5) shows it exactly too.
std::uint32_t PatternAt(int x, int y) {
    const auto r = static_cast<std::uint32_t>((x * 8) & 0xf8);
    const auto g = static_cast<std::uint32_t>((y * 8) & 0xf8);
    const auto b = static_cast<std::uint32_t>((((x >> 5) + (y >> 5) * 3) * 8) & 0xf8);
    return (r << 16) | (g << 8) | b;
}

int gPatternPaints = 0;

// A window of this test program that paints the pattern over the top-left
// 640 x 480 pixels of the screen, below the program under test.
class PatternWindow {
public:
    PatternWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"GlintE2EPattern";
        ::RegisterClassW(&wc);
        hwnd_ = ::CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"pattern",
                                  WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  wc.hInstance, nullptr);
        ::UpdateWindow(hwnd_);
    }
    ~PatternWindow() { ::DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT) {
            ++gPatternPaints;
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(hwnd, &paint);
            static const std::vector<std::uint32_t> pixels = [] {
                std::vector<std::uint32_t> p(kWidth * kHeight);
                for (int y = 0; y < kHeight; ++y) {
                    for (int x = 0; x < kWidth; ++x) p[y * kWidth + x] = PatternAt(x, y);
                }
                return p;
            }();
            const BITMAPINFO info = TopDown32(kWidth, kHeight);
            ::SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, pixels.data(), &info,
                                DIB_RGB_COLORS);
            ::EndPaint(hwnd, &paint);
            return 0;
        }
        if (message == WM_ERASEBKGND) return 1;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND hwnd_ = nullptr;
};

// How many pixels differ from what the screen showed of the pattern, and the
// first of them.
std::string Mismatches(const Pixels& seen, const Pixels& expected) {
    if (seen.width != expected.width || seen.height != expected.height) {
        return "size " + std::to_string(seen.width) + " x " + std::to_string(seen.height);
    }
    const std::uint32_t kept = KeptBits();
    int wrong = 0;
    std::string first;
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            if (((seen.at(x, y) ^ expected.at(x, y)) & kept) && wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "first at (%d, %d): %06x, expected %06x", x, y,
                              seen.at(x, y), expected.at(x, y));
                first = text;
            }
        }
    }
    return wrong ? std::to_string(wrong) + " pixels differ, " + first : "";
}

// On a display of 16 bits or more the screen shows the pattern exactly (in
// the bits it keeps); a palette display shows its nearest colours.
bool ShowsThePattern(const Pixels& screen) {
    static const bool palette = DisplayDepth() < 16;
    if (palette) return true;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if ((screen.at(x, y) & KeptBits()) != (PatternAt(x, y) & KeptBits())) return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::Clear();
        // What the screen shows of the pattern, before the program is there,
        // is what every capture must hold.
        Pixels last;
        ASSERT_TRUE(WaitFor([&] {
            if (!gPatternPaints) return false;
            Pixels now = GrabScreen(kRegion);
            const bool settled = now.data == last.data && ShowsThePattern(now);
            last = std::move(now);
            return settled;
        })) << "the pattern window did not paint";
        expected_ = std::move(last);
        glint_ = std::make_unique<Glint>(directory_.path());
        ASSERT_TRUE(glint_->Started());
    }
    void TearDown() override {
        glint_.reset();
        settings::Clear();
    }

    void SetPrefix(const std::wstring& prefix) {
        ::SendMessageW(glint_->PrefixBox(), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(prefix.c_str()));
    }

    // A double-click on the save-type label, as the mouse would send it.
    void DoubleClickSaveType() {
        const glint::TwipRect box =
            glint::ControlNamed(glint::frmMain_design::kControls, L"lblSaveType").box;
        const int dpi = DisplayDpi();
        const int x = static_cast<int>((box.left + box.width / 2) * dpi / 1440);
        const int y = static_cast<int>((box.top + box.height / 2) * dpi / 1440);
        const LPARAM at = MAKELPARAM(x, y);
        ::SendMessageW(glint_->main(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(glint_->main(), WM_LBUTTONUP, 0, at);
        ::SendMessageW(glint_->main(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        ::SendMessageW(glint_->main(), WM_LBUTTONUP, 0, at);
    }

    // Presses Capture and waits until the command has finished: the window
    // is back to normal and either `file` exists or a message is shown.
    void PressCapture() {
        ::PostMessageW(glint_->CaptureButton(), BM_CLICK, 0, 0);
        // The window goes away first; wait for that so an early look does not
        // see the state from before the press.
        WaitFor([&] { return ::IsIconic(glint_->main()) || glint_->FindDialog(); }, 2s);
    }

    bool WaitForFile(const std::wstring& name) {
        return WaitFor([&] {
            return !::IsIconic(glint_->main()) &&
                   ::GetFileAttributesW(directory_.File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
        });
    }

    // Waits for the message box the command shows, returns its text and
    // closes it.
    std::wstring TakeMessage() {
        HWND dialog = nullptr;
        if (!WaitFor([&] { return (dialog = glint_->FindDialog()) != nullptr; })) return L"";
        std::wstring text = Glint::DialogText(dialog);
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        WaitFor([&] { return !::IsWindow(dialog) && !::IsIconic(glint_->main()); });
        return text;
    }

    void ExpectSavedPattern(const std::wstring& name) {
        const std::wstring path = directory_.File(name);
        const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
        const auto parsed = glint::ParseBmpFile(bytes);
        ASSERT_TRUE(parsed) << "not a valid .bmp file: " << bytes.size() << " bytes";
        EXPECT_EQ(parsed->dib.width, kWidth);
        EXPECT_EQ(parsed->dib.height, kHeight);
        EXPECT_EQ(parsed->dib.bitsPerPixel, DisplayDepth()) << "saved at the display's own depth";
        if (DisplayDepth() <= 8) {
            EXPECT_EQ(parsed->dib.colourTable.size(), 1u << DisplayDepth()) << "with its colours";
        }
        RecordProperty("saved_bits_per_pixel", parsed->dib.bitsPerPixel);
        EXPECT_EQ(bytes.size(), parsed->pixelOffset + parsed->stride * kHeight)
            << "the file is complete";
        const auto loaded = LoadBmpWithSystem(path);
        ASSERT_TRUE(loaded) << "the system's loader cannot read it";
        EXPECT_EQ(Mismatches(*loaded, expected_), "");
    }

    static constexpr RECT kRegion{0, 0, kWidth, kHeight};
    PatternWindow pattern_;
    Pixels expected_;
    TempDirectory directory_;
    std::unique_ptr<Glint> glint_;
};

TEST_F(CaptureTest, SavesTheScreenRectanglePixelForPixelAndPutsItOnTheClipboard) {
    // Something of the user's on the clipboard before.
    ASSERT_TRUE(OpenClipboardPatiently(pattern_.hwnd()));
    ::EmptyClipboard();
    const wchar_t text[] = L"copied earlier";
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(::GlobalLock(memory), text, sizeof text);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();

    PressCapture();
    ASSERT_TRUE(WaitForFile(L"ZenthaPix0.bmp"));
    EXPECT_EQ(glint_->FindDialog(), nullptr);
    ExpectSavedPattern(L"ZenthaPix0.bmp");
    EXPECT_EQ(directory_.Files(), std::vector<std::wstring>{L"ZenthaPix0.bmp"})
        << "no temporary file is left behind";
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    EXPECT_TRUE(WaitFor([&] {
        return ::GetGUIThreadInfo(::GetWindowThreadProcessId(glint_->main(), nullptr), &gui) &&
               gui.hwndFocus == glint_->CaptureButton();
    }, 2s)) << "the Capture button has the keyboard again, so Space captures once more";

    ASSERT_TRUE(OpenClipboardPatiently(pattern_.hwnd()));
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_UNICODETEXT)) << "the earlier text is gone";
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_TEXT));
    auto* bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Mismatches(BitmapPixels(bitmap), expected_), "");
    ::CloseClipboard();
}

TEST_F(CaptureTest, TheMainWindowIsNotInTheCaptureWhenMovedOverTheRectangle) {
    ::SetWindowPos(glint_->main(), HWND_TOP, 150, 120, 0, 0, SWP_NOSIZE);
    ASSERT_TRUE(WaitFor([&] {
        RECT r{};
        ::GetWindowRect(glint_->main(), &r);
        return r.left == 150 && !::GetUpdateRect(glint_->main(), nullptr, FALSE);
    }));
    // Posted, so this thread, which owns the pattern window, goes on pumping
    // its messages and repaints what the program's window uncovers.
    PressCapture();
    ASSERT_TRUE(WaitForFile(L"ZenthaPix0.bmp"));
    ExpectSavedPattern(L"ZenthaPix0.bmp");
    RECT r{};
    ::GetWindowRect(glint_->main(), &r);
    EXPECT_EQ(r.left, 150) << "the window comes back where it was";
}

TEST_F(CaptureTest, CounterNamesHaveNoLeadingZerosAndAdvanceOnlyInCounterMode) {
    SetPrefix(L"Shot");
    std::vector<std::wstring> expected;
    for (int i = 0; i <= 10; ++i) {
        const std::wstring name = L"Shot" + std::to_wstring(i) + L".bmp";
        PressCapture();
        ASSERT_TRUE(WaitForFile(name)) << "capture " << i;
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(directory_.Files(), expected);

    // Time-stamp captures leave the counter alone; switching back goes on
    // from the number last shown.
    DoubleClickSaveType();
    SYSTEMTIME before{};
    ::GetLocalTime(&before);
    PressCapture();
    ASSERT_TRUE(WaitFor([&] { return directory_.Files().size() == 12 && !::IsIconic(glint_->main()); }));
    SYSTEMTIME after{};
    ::GetLocalTime(&after);
    std::wstring stamped;
    for (const std::wstring& name : directory_.Files()) {
        if (name.find(L'-') != std::wstring::npos) stamped = name;
    }
    ASSERT_EQ(stamped.size(), 4 + 17u) << "prefix, yymmdd-hhmmss.bmp";
    auto stamp = [](const SYSTEMTIME& t) {
        wchar_t text[32];
        std::swprintf(text, 32, L"Shot%02d%02d%02d-%02d%02d%02d.bmp", t.wYear % 100, t.wMonth,
                      t.wDay, t.wHour, t.wMinute, t.wSecond);
        return std::wstring(text);
    };
    EXPECT_GE(stamped, stamp(before));
    EXPECT_LE(stamped, stamp(after));

    DoubleClickSaveType();
    PressCapture();
    EXPECT_TRUE(WaitForFile(L"Shot11.bmp"));
}

TEST_F(CaptureTest, PrefixesAreUsedExactlyAsTyped) {
    const std::wstring prefixes[] = {L"", L"Снимок", L"スクショ", L"two words "};
    int counter = 0;
    for (const std::wstring& prefix : prefixes) {
        SetPrefix(prefix);
        const std::wstring name = prefix + std::to_wstring(counter++) + L".bmp";
        PressCapture();
        EXPECT_TRUE(WaitForFile(name)) << "no file " << name.size() << " characters long";
    }
    EXPECT_EQ(directory_.Files().size(), std::size(prefixes));
}

TEST_F(CaptureTest, FailedSavesSayWhyKeepTheCounterAndWriteNothing) {
    const std::wstring prefixes[] = {
        L"sub\\dir", L"sub/dir", L"c:", L"a<b", L"what?", L"tab\t", std::wstring(300, L'x'),
    };
    for (const std::wstring& prefix : prefixes) {
        SetPrefix(prefix);
        PressCapture();
        const std::wstring message = TakeMessage();
        SCOPED_TRACE("prefix \"" + Narrow(prefix) + "\", message \"" + Narrow(message) + "\"");
        EXPECT_NE(message.find(L"could not be saved"), std::wstring::npos);
        EXPECT_NE(message.find(prefix + L"0.bmp"), std::wstring::npos)
            << "the message names the file";
        EXPECT_FALSE(::IsIconic(glint_->main())) << "the window is back";
    }
    for (const std::wstring& name : directory_.Files()) ADD_FAILURE() << "wrote " << Narrow(name);
    SetPrefix(L"After");
    PressCapture();
    EXPECT_TRUE(WaitForFile(L"After0.bmp")) << "the counter did not advance on failures";

    // With the counter at 1, the prefix COM names a device, not a file.
    SetPrefix(L"COM");
    PressCapture();
    const std::wstring message = TakeMessage();
    EXPECT_NE(message.find(L"\"COM1.bmp\""), std::wstring::npos) << Narrow(message);
    EXPECT_NE(message.find(L"device"), std::wstring::npos) << Narrow(message);
    SetPrefix(L"After");
    PressCapture();
    EXPECT_TRUE(WaitForFile(L"After1.bmp"));
}

TEST_F(CaptureTest, ALockedTargetKeepsItsOldContents) {
    SetPrefix(L"Locked");
    const std::wstring path = directory_.File(L"Locked0.bmp");
    HANDLE locked = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(locked, "old", 3, &written, nullptr);

    PressCapture();
    const std::wstring message = TakeMessage();
    EXPECT_NE(message.find(L"Locked0.bmp"), std::wstring::npos);
    ::CloseHandle(locked);
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(directory_.Files(), std::vector<std::wstring>{L"Locked0.bmp"})
        << "no temporary file is left behind";

    PressCapture();
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(path).size() > 3 && !::IsIconic(glint_->main()); }))
        << "the same name again, the counter having stayed at 0";
    ExpectSavedPattern(L"Locked0.bmp");
}

TEST_F(CaptureTest, AClipboardHeldByAnotherProgramStillSavesTheCapture) {
    ASSERT_TRUE(OpenClipboardPatiently(pattern_.hwnd()));
    ::EmptyClipboard();
    ::SetClipboardData(CF_UNICODETEXT, [] {
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof L"mine");
        std::memcpy(::GlobalLock(memory), L"mine", sizeof L"mine");
        ::GlobalUnlock(memory);
        return memory;
    }());
    // Held open by this process while the capture runs.
    PressCapture();
    const std::wstring message = TakeMessage();
    ::CloseClipboard();
    EXPECT_NE(message.find(L"clipboard"), std::wstring::npos);
    ExpectSavedPattern(L"ZenthaPix0.bmp");

    ASSERT_TRUE(OpenClipboardPatiently(pattern_.hwnd()));
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT)) << "the clipboard was left alone";
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_BITMAP));
    ::CloseClipboard();
}

TEST_F(CaptureTest, ASaveTypeInTheWrongCaseNamesByTimeStamp) {
    glint_.reset();
    settings::Write(L"LastSaveType", L"incremental");
    settings::Write(L"LastCaption", L"Case");
    glint_ = std::make_unique<Glint>(directory_.path());
    ASSERT_TRUE(glint_->Started());
    PressCapture();
    ASSERT_TRUE(WaitFor([&] { return directory_.Files().size() == 1 && !::IsIconic(glint_->main()); }));
    EXPECT_EQ(directory_.Files()[0].size(), 4 + 17u);

    DoubleClickSaveType();  // any other text becomes "Incremental"
    PressCapture();
    EXPECT_TRUE(WaitForFile(L"Case0.bmp"));
}

}  // namespace
}  // namespace e2e
