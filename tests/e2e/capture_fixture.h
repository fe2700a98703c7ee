// What the capture tests share: the test pattern on the screen, the program
// started over it, and checks of what a capture saved and showed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_area.h"
#include "glint_process.h"
#include "tests/support/reference_bmp.h"
#include "window_pixels.h"

namespace e2e {

inline constexpr int kWidth = glint::kCaptureWidth;
inline constexpr int kHeight = glint::kCaptureHeight;
inline constexpr RECT kRegion{glint::kTopLeftArea.left, glint::kTopLeftArea.top,
                              glint::kTopLeftArea.right, glint::kTopLeftArea.bottom};

// How many pixels differ, and the first of them; empty when none does.
std::string Mismatches(const Pixels& seen, const Pixels& expected);

// A screen rectangle that shows the same pixels twice in a row, after
// `ready` holds for it; empty pixels when it does not settle.
Pixels SettledScreen(const RECT& rect, const std::function<bool(const Pixels&)>& ready);

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path);

// A window of this test program that paints the pattern over the top-left
// 640 x 480 pixels of the screen, below the program under test.
class PatternWindow {
public:
    PatternWindow();
    ~PatternWindow();
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    static int paints;

private:
    HWND hwnd_ = nullptr;
};

// The program started in a fresh directory with clean settings, over
// whatever the test put under the capture rectangle; `expected_` is what
// the screen showed there before the program was started.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // What lies under the rectangle: by default this program's pattern window.
    virtual void PutUnderneath();
    // Whether the screen shows what lies under the rectangle, settled.
    virtual bool ShowsUnderneath(const Pixels& screen) const;

    void StartGlint();
    void SetPrefix(const std::wstring& prefix);
    // A double-click on the save-type label, as the mouse would send it.
    void DoubleClickSaveType();
    void PressCapture();
    // The capture ended with `name` saved (relative to the directory) and no
    // message shown.
    ::testing::AssertionResult Saved(const std::wstring& name);
    // The capture ended with a message: its text, the message closed.
    ::testing::AssertionResult Said(std::wstring& message);
    // The file holds the screen rectangle as it was before the program came.
    void ExpectSavedPattern(const std::wstring& name);

    std::unique_ptr<PatternWindow> pattern_;
    Pixels expected_;
    TempDirectory directory_;
    std::unique_ptr<Glint> glint_;
};

// A plain window of another process (glint_standin.exe, not topmost) covers
// the rectangle with the pattern: the game in front, or any program under
// the capture.
class StandInTest : public CaptureTest {
protected:
    void PutUnderneath() override;
    bool ShowsUnderneath(const Pixels& screen) const override;
    void TearDown() override;

    std::unique_ptr<StandIn> standIn_;
};

}  // namespace e2e
