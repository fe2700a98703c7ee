// The grab never holds the program's own window, whatever lies underneath:
// the bare desktop, painted by another process, or a plain window of another
// program that is not topmost.
#include <gtest/gtest.h>

#include <vector>

#include "capture/repaint_wait.h"
#include "capture_fixture.h"
#include "platform/handles.h"

namespace e2e {
namespace {

// Nothing but the desktop under the rectangle, where the main window's title
// bar reaches into its bottom rows.
class DesktopUnderneathTest : public CaptureTest {
protected:
    void PutUnderneath() override {}
    bool ShowsUnderneath(const Pixels& screen) const override {
        // The bare desktop is one colour; anything else is a window that has
        // not gone yet.
        for (std::uint32_t p : screen.data) {
            if (p != screen.data[0]) return false;
        }
        return true;
    }
};

TEST_F(DesktopUnderneathTest, CapturesEqualTheScreenWithoutOurWindow) {
    ASSERT_TRUE(FrameReachesIntoTheRectangle(glint_->main()));
    for (int i = 0; i < 5; ++i) {
        const std::wstring name = L"ZenthaPix" + std::to_wstring(i) + L".bmp";
        PressCapture();
        ASSERT_TRUE(Saved(name));
        ExpectSavedPattern(name);
    }
}

// A window of this test program over part of the rectangle's bottom rows,
// where the main window opens, that shows the pattern of another place: many
// colours, each unlike what lies underneath.
LRESULT CALLBACK ElsewhereProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(hwnd, &paint);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) pixels.push_back(PatternAt(x + 16, y + 16));
    }
    const BITMAPINFO info = TopDown32(client.right, client.bottom);
    ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(client.right), static_cast<DWORD>(client.bottom),
                        0, 0, 0, static_cast<UINT>(client.bottom), pixels.data(), &info,
                        DIB_RGB_COLORS);
    ::EndPaint(hwnd, &paint);
    return 0;
}

// The capture's own check that a grab no longer shows the main window, on
// the display as it is: a grab taken as the capture takes it (into a bitmap
// of the display's format) while a window still shows is told from one taken
// once it has gone. On a 16-bit display such a bitmap reads some colours
// back into 32 bits with other low bits than the screen itself does.
TEST(UncoveredAreaTest, AGrabStillShowingTheWindowIsToldFromOneWithout) {
    if (DisplayDepth() <= 8) GTEST_SKIP() << "a palette display's grab is not compared";
    const PatternWindow pattern;
    ASSERT_FALSE(SettledPattern(kRegion).data.empty());
    WNDCLASSW wc{};
    wc.lpfnWndProc = ElsewhereProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GlintE2EElsewhere";
    ::RegisterClassW(&wc);
    constexpr RECT kWindow{20, kHeight - 30, 300, kHeight + 40};
    HWND window = ::CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"elsewhere",
                                    WS_POPUP | WS_VISIBLE, kWindow.left, kWindow.top,
                                    kWindow.right - kWindow.left, kWindow.bottom - kWindow.top,
                                    nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    const RECT shown{kWindow.left, kWindow.top, kWindow.right, kHeight};
    ASSERT_FALSE(SettledScreen(shown, [&](const Pixels& now) {
                     return ((now.at(0, 0) ^ PatternAt(16, 16)) & KeptBits()) == 0;
                 }).data.empty())
        << "the window did not show";

    const glint::UncoveredArea area(window, kRegion);
    auto grabShowsIt = [&] {
        const glint::unique_hdc display(::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
        const glint::unique_hbitmap bitmap(::CreateCompatibleBitmap(display.get(), kWidth, kHeight));
        const glint::unique_hdc memory(::CreateCompatibleDC(display.get()));
        const glint::select_guard selected(memory.get(), bitmap.get());
        ::BitBlt(memory.get(), 0, 0, kWidth, kHeight, display.get(), 0, 0, SRCCOPY);
        return area.StillShownIn(memory.get());
    };
    EXPECT_TRUE(grabShowsIt()) << "the window is still there";
    ::DestroyWindow(window);
    ASSERT_FALSE(SettledPattern(kRegion).data.empty());
    EXPECT_FALSE(grabShowsIt()) << "the window has gone";
}

// A plain window of another process covers the rectangle, below ours.
using OtherProgramUnderneathTest = StandInTest;

TEST_F(OtherProgramUnderneathTest, CapturesEqualTheScreenWithoutOurWindow) {
    ASSERT_TRUE(glint_->Activate());
    ASSERT_TRUE(FrameReachesIntoTheRectangle(glint_->main()));
    const LONG exStyle = ::GetWindowLongW(standIn_->window(), GWL_EXSTYLE);
    ASSERT_FALSE(exStyle & WS_EX_TOPMOST);
    for (int i = 0; i < 5; ++i) {
        const std::wstring name = L"ZenthaPix" + std::to_wstring(i) + L".bmp";
        PressCapture();
        ASSERT_TRUE(Saved(name));
        ExpectSavedPattern(name);
    }
    // Moved over the middle of the rectangle, the whole window is uncovered.
    ::SetWindowPos(glint_->main(), HWND_TOP, 150, 120, 0, 0, SWP_NOSIZE);
    ASSERT_TRUE(WaitFor([&] { return !::GetUpdateRect(glint_->main(), nullptr, FALSE); }));
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix5.bmp"));
    ExpectSavedPattern(L"ZenthaPix5.bmp");
}

}  // namespace
}  // namespace e2e
