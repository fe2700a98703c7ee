// The grab never holds the program's own window, whatever lies underneath:
// the bare desktop, painted by another process, or a plain window of another
// program that is not topmost.
#include <gtest/gtest.h>

#include "capture_fixture.h"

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
    RECT frame{};
    ::GetWindowRect(glint_->main(), &frame);
    if (frame.top >= kHeight) GTEST_SKIP() << "at this DPI the window lies below the rectangle";
    for (int i = 0; i < 5; ++i) {
        const std::wstring name = L"ZenthaPix" + std::to_wstring(i) + L".bmp";
        PressCapture();
        ASSERT_TRUE(Saved(name));
        ExpectSavedPattern(name);
    }
}

// A plain window of another process covers the rectangle, below ours.
class OtherProgramUnderneathTest : public CaptureTest {
protected:
    void PutUnderneath() override {
        other_ = std::make_unique<StandIn>(kRegion);
        ASSERT_TRUE(other_->Ready()) << "the stand-in window did not come up";
    }
    bool ShowsUnderneath(const Pixels& screen) const override {
        if (DisplayDepth() < 16) return true;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if ((screen.at(x, y) ^ PatternAt(x, y)) & KeptBits()) return false;
            }
        }
        return true;
    }
    void TearDown() override {
        CaptureTest::TearDown();
        other_.reset();
    }
    std::unique_ptr<StandIn> other_;
};

TEST_F(OtherProgramUnderneathTest, CapturesEqualTheScreenWithoutOurWindow) {
    ASSERT_TRUE(glint_->Activate());
    RECT frame{};
    ::GetWindowRect(glint_->main(), &frame);
    if (frame.top >= kHeight) GTEST_SKIP() << "at this DPI the window lies below the rectangle";
    const LONG exStyle = ::GetWindowLongW(other_->window(), GWL_EXSTYLE);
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
