// The part of the display a capture copies, and the setting that chooses it.
// Portable: no Win32 here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace glint {

// Display pixels, right and bottom exclusive, held as the program's 16-bit
// numbers.
struct CaptureArea {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    bool operator==(const CaptureArea&) const = default;
};

// The display's top-left corner, where the players keep the game's window.
inline constexpr CaptureArea kTopLeftArea{0, 0, 640, 480};
inline constexpr int kCaptureWidth = kTopLeftArea.Width();
inline constexpr int kCaptureHeight = kTopLeftArea.Height();

// What a capture copies: the top-left 640 x 480, or the client area of the
// game's window wherever it is.
enum class CaptureAreaChoice { TopLeft, GameWindow };

// The choice in the settings, written when the user changes it. Exactly one
// of the two texts; any other text (or none) is the top-left rectangle.
inline constexpr std::wstring_view kKeyCaptureArea = L"CaptureArea";
inline constexpr std::wstring_view kCaptureAreaTopLeftText = L"Top-left 640 x 480";
inline constexpr std::wstring_view kCaptureAreaGameWindowText = L"Game window";

CaptureAreaChoice CaptureAreaFromSetting(std::wstring_view stored);
std::wstring_view CaptureAreaSettingText(CaptureAreaChoice choice);

// A rectangle of the virtual screen in physical pixels, right and bottom
// exclusive; left of or above the main monitor the numbers are negative.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The part of `window` (a client area) that lies on the monitors: the
// smallest rectangle holding its overlap with each monitor, so whatever lies
// outside every monitor is left out. Nothing when no part of it is on a
// monitor, or when it is empty. Kept within the 16-bit range.
std::optional<CaptureArea> ClipToMonitors(const ScreenRect& window,
                                          std::span<const ScreenRect> monitors);

}  // namespace glint
