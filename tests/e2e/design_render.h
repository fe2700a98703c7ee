// What a window built from a design should show in its client area, drawn
// by the tests themselves: the backdrop tiles, then the windowless controls in
// table order, the labels' text with the program's own fonts in their boxes.
// The tests compare the screen with it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "glint_process.h"
#include "platform/design.h"
#include "window_pixels.h"

namespace e2e {

struct DesignRendering {
    Pixels expected;
    // The same without the labels' text: what shows around and between the letters.
    Pixels backdrop;
    // For every pixel a label's text touches, the colour of that text: where
    // a letter's edge is smoothed the screen may show any blend of it and the
    // backdrop. kNoInk where no text is.
    static constexpr std::uint32_t kNoInk = 0xffffffff;
    std::vector<std::uint32_t> ink;
    std::vector<bool> inLabel;
    std::vector<std::wstring> owner;  // the windowless control drawn last at each pixel
    // Child windows (buttons) draw themselves; they are left out.
    std::vector<std::pair<std::wstring, RECT>> children;
};

// `rows` are a design's controls, their captions the texts to show; image
// boxes show the picture given under their name at its natural size.
DesignRendering RenderDesign(std::span<const glint::ControlDesign> rows, int width, int height,
                             const Pixels& tile,
                             const std::map<std::wstring, Pixels>& pictures, int dpi);

// Empty when the screen shows the rendering, in the bits the display keeps;
// otherwise how many pixels are wrong and where the first one is.
std::string Differences(const Pixels& seen, const DesignRendering& rendering);

// Draws `text` as the label of `row` draws its caption, within `box`: the
// row's font at `dpi`, its colour, its alignment, DrawText's word breaks.
void DrawLabelText(HDC dc, const glint::ControlDesign& row, const wchar_t* text, const RECT& box,
                   int dpi);

// `text` as the label of that design row draws it, into its box widened by
// `room` pixels on either side: text that does not fit the box shows as ink
// in that room. A pixel is ink when it is nearer to the text's colour than
// to the paper.
InkMask LabelInk(const glint::ControlDesign& label, const std::wstring& text, int room);

// 0x00RRGGBB of a design colour, the system's text colour for kSystemColour.
std::uint32_t TextColour(glint::Colour colour);

}  // namespace e2e
