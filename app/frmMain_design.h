// The main window's design: the window and its controls, in creation order.
// Portable: no Win32 here.
#pragma once

#include "platform/design.h"

namespace glint::frmMain_design {

// The save type's label, lblSaveType, is drawn in this font. At 20 twips to the point, 8.25 points
// is 165 twips, which leaves 30 of the 195 twips the label is high, so a noticeably larger size
// needs a taller row in kControls too.
inline constexpr FontStyle kSaveTypeFont{L"MS Sans Serif", 8.25, true};
// The counter, Label2, takes this one: 9.75 points is 195 twips in a box 255 high. That box starts
// at 2160 and is 315 wide, so it ends at 2475, 105 twips short of lblSaveType at 2580; widening it
// further for more digits would overlap that label.
inline constexpr FontStyle kCounterFont{L"MS Sans Serif", 9.75, true};

// clang-format off
inline constexpr ControlDesign kControls[] = {
//   kind                        name            left  top  width height  caption          tab  look
    {ControlKind::TextBox,       L"txtPix",      {2220, 420, 1455,  285}, L"ZenthaCapture", 1},
    {ControlKind::CommandButton, L"Command2",    {  60,  60,  915,  675}, L"Capture",       0,  {.graphical = true}},
    {ControlKind::Label,         L"lblSaveType", {2580, 120, 1035,  195}, L"Incremental",   kNoTab,
        {.font = kSaveTypeFont, .alignment = Alignment::Centre, .opaque = true}},
    {ControlKind::ImageBox,      L"Image2",      {2220, 660, 2175, 1500}, L"",              kNoTab, {.visible = false}},
    {ControlKind::Label,         L"Label2",      {2160,  60,  315,  255}, L"0",             kNoTab,
        {.font = kCounterFont, .foreColour = kYellow, .alignment = Alignment::Centre}},
    {ControlKind::ImageBox,      L"Image1",      {1020,  60, 1035,  675}, L"",              kNoTab, {.stretch = true}},
};
// clang-format on

inline constexpr FormDesign kForm{
    .name = L"frmMain",
    .caption = L"The Bramblegate Screenshot Utiltiy",
    .clientWidth = 3750,
    .clientHeight = 795,
    .frame = FrameStyle::FixedSingle,
    .placement = Placement::Explicit,
    .clientLeft = 45,
    .clientTop = 7425,
    .showInTaskbar = true,
    .clipControls = true,
    .backColour = kSystemColour,
    .controls = kControls,
};

}  // namespace glint::frmMain_design
