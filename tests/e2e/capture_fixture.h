// What the capture tests share: the test pattern on the screen, the program
// started over it, and checks of what a capture saved and showed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_area.h"
#include "design_render.h"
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

// The pixels of a .bmp file as the tests' own plain reader sees them: the
// viewer's rule for widening a 16-bit pixel's channels, by code of its own.
std::optional<Pixels> BmpFilePixels(const std::wstring& path);
// Every bit of every channel: how many pixels differ and the first of them.
std::string ExactMismatches(const Pixels& seen, const Pixels& expected);

// A control of the main window, in pixels of its client area.
RECT MainControlBox(const wchar_t* name);
// What the counter shows on the screen: its yellow ink over the backdrop.
InkMask CounterOnScreen(const Glint& glint);
// The counter's text as the label draws it.
InkMask CounterInk(const std::wstring& text);

// Empty when every pixel of `shown` lies, channel by channel, within the
// colours of the part of `picture` it was scaled from (a thumbnail or a
// preview of it), give or take `slack`; otherwise the first pixel that does
// not. A scaled copy of something else, or of nothing, fails.
std::string ScaledCopyProblem(const Pixels& shown, const Pixels& picture, unsigned slack = 8);

// At 96 dpi the main window opens with its title bar and menu bar in the
// bottom rows of the rectangle; at a higher DPI it opens lower, so it is
// moved there, its client area starting at the rectangle's bottom edge.
::testing::AssertionResult FrameReachesIntoTheRectangle(HWND main);

// Whether `upper` lies above `lower` in the Z-order.
bool IsAbove(HWND upper, HWND lower);

// The screen rectangle as it settles, for a capture of it to equal.
Pixels SettledPattern(const RECT& rect);

// A window of this test program that paints the pattern over a rectangle of
// the screen (by default the top-left 640 x 480 pixels), below the program
// under test.
class PatternWindow {
public:
    explicit PatternWindow(const RECT& rect = kRegion);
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
    // Closed as a user would close it (see Glint::Close), before a restart
    // and at the end of each test.
    void CloseGlint();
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
    // The file holds `expected`, at the display's depth, complete.
    void ExpectSaved(const std::wstring& name, const Pixels& expected);
    // The directory holds `count` files, each under its own name: a capture
    // is written under a temporary name first, on the save thread, and takes
    // its name once it is complete.
    bool HoldsNamedFiles(std::size_t count) const;
    // Deletes a saved capture, once the save has let go of it: just after its
    // rename, the save's handle may still hold the file a moment.
    ::testing::AssertionResult DeleteSaved(const std::wstring& name) const;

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
    // In front as a click would put it: on top of the other windows, with
    // the keyboard (Wine activates a window of another process without
    // raising it).
    ::testing::AssertionResult GameInFront();
    void PutUnderneath() override;
    bool ShowsUnderneath(const Pixels& screen) const override;
    void TearDown() override;

    std::unique_ptr<StandIn> standIn_;
};

}  // namespace e2e
