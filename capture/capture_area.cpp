/*
 * Maps the capture-area choice to and from its settings text, and cuts a window's rectangle down
 * to what the monitors show, in 16-bit numbers.
 */
#include "capture/capture_area.h"

#include <algorithm>
#include <limits>

namespace glint {

CaptureAreaChoice CaptureAreaFromSetting(std::wstring_view stored) {
    return stored == kCaptureAreaGameWindowText ? CaptureAreaChoice::GameWindow
                                                : CaptureAreaChoice::TopLeft;
}

std::wstring_view CaptureAreaSettingText(CaptureAreaChoice choice) {
    return choice == CaptureAreaChoice::GameWindow ? kCaptureAreaGameWindowText
                                                   : kCaptureAreaTopLeftText;
}

std::optional<CaptureArea> ClipToMonitors(const ScreenRect& window,
                                          std::span<const ScreenRect> monitors) {
    constexpr int kLow = std::numeric_limits<std::int16_t>::min();
    constexpr int kHigh = std::numeric_limits<std::int16_t>::max();
    bool any = false;
    ScreenRect bound{};
    for (const ScreenRect& monitor : monitors) {
        const ScreenRect overlap{
            std::max(window.left, monitor.left), std::max(window.top, monitor.top),
            std::min(window.right, monitor.right), std::min(window.bottom, monitor.bottom)};
        // Right and bottom are exclusive, so edges that only touch share no pixel; an empty window
        // is skipped here for every monitor.
        if (overlap.left >= overlap.right || overlap.top >= overlap.bottom) continue;
        // The first overlap replaces the zero rectangle; joined to that, the bound would stretch
        // to the origin.
        if (!any) {
            bound = overlap;
            any = true;
            continue;
        }
        // A window 1900 to 2500 across, over monitors meeting at 1920, gives 1900 to 1920 and 1920
        // to 2500, joined as 1900 to 2500.
        bound.left = std::min(bound.left, overlap.left);
        bound.top = std::min(bound.top, overlap.top);
        bound.right = std::max(bound.right, overlap.right);
        bound.bottom = std::max(bound.bottom, overlap.bottom);
    }
    if (!any) return std::nullopt;
    // Clamped before the casts below, which would otherwise wrap: 40000 becomes 32767.
    const ScreenRect kept{std::clamp(bound.left, kLow, kHigh), std::clamp(bound.top, kLow, kHigh),
                          std::clamp(bound.right, kLow, kHigh),
                          std::clamp(bound.bottom, kLow, kHigh)};
    // A bound wholly past the range collapses: 33000 to 34000 becomes 32767 on both sides.
    if (kept.left >= kept.right || kept.top >= kept.bottom) return std::nullopt;
    return CaptureArea{static_cast<std::int16_t>(kept.left), static_cast<std::int16_t>(kept.top),
                       static_cast<std::int16_t>(kept.right),
                       static_cast<std::int16_t>(kept.bottom)};
}

}  // namespace glint
