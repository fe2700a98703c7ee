// The Help window's design: the window and its controls, in creation order.
// Portable: no Win32 here.
#pragma once

#include "platform/design.h"

namespace glint::frmHelp_design {

// Used by lblTitle alone; the other rows name no font. The title's box runs from 540 to 3405 (540
// + 2865), past the left edge of lblVersion at 3000, and both start at top 120. The version is
// right-aligned towards 5805, away from the title, so check both boxes before choosing a larger
// font.
inline constexpr FontStyle kTitleFont{L"MS Sans Serif", 8.25, true};

// The caption of Label9, in the column right of the picture: Image1 ends at 4230 (120 + 4110), and
// this box spans 4320 to 6375 of a client width of 6495. Its bottom is 2235 (600 + 1635), and
// Label1 starts at 2340, so longer text has little room to grow. The compiler joins the pieces
// with nothing between them, hence the space that ends the first.
inline constexpr const wchar_t* kCapturingHelp =
    L"Glint is very basic and straightforward. In order to capture the entire Zentha screen, "
    L"Zentha must be in the upper left of your monitor. Yes, that will be changed soon. =)";
// The caption of Label8, whose box is 615 high where the menu lines above have 195. It ends at
// 4095 (3480 + 615) and Line1(1) lies at 4260, which leaves 165 for more text. Beyond that the
// line, cmdOK and the client height must move together, since the button already ends at 4725 of
// 4785.
inline constexpr const wchar_t* kCaptureButtonHelp =
    L"Pressing the 'Capture' button will save image to Glint directory. If you are set to "
    L"'Incremental' then it will increment the counter and save using the filename given. If "
    L"you are set to 'Time Stamp', it will save a date and time stamped file.";

// clang-format off
inline constexpr ControlDesign kControls[] = {
//   kind                        name           left  top   width height  caption               tab     look
    {ControlKind::Label,         L"lblTitle",   { 540,  120, 2865,  360}, L"Application Title", kNoTab,
        {.font = kTitleFont, .foreColour = kYellow}},
    {ControlKind::Label,         L"lblVersion", {3000,  120, 2805,  225}, L"Version",           kNoTab,
        {.alignment = Alignment::Right}},
    {ControlKind::Line,          L"Line1(0)",   LineFromTo(120, 480, 6420, 480), L"",          kNoTab,
        {.foreColour = kBlack, .lineWidth = 2}},
    {ControlKind::ImageBox,      L"Image1",     { 120,  600, 4110, 1650}, L"",                  kNoTab,
        {.border = true}},
    {ControlKind::Label,         L"Label9",     {4320,  600, 2055, 1635}, kCapturingHelp,       kNoTab,
        {.alignment = Alignment::Right}},
    {ControlKind::Label,         L"Label1",     { 120, 2340, 5655,  195}, L"View Menu ",        kNoTab},
    {ControlKind::Label,         L"Label2",     { 120, 2520, 5655,  195},
        L"   Picture Viewer - displays thumbnails of captured images.",                          kNoTab},
    {ControlKind::Label,         L"Label4",     { 120, 2760, 5655,  195}, L"Help Menu",         kNoTab},
    {ControlKind::Label,         L"Label5",     { 120, 2940, 5655,  195}, L"   Contents - this screen.",
                                                                                                kNoTab},
    {ControlKind::Label,         L"Label6",     { 120, 3120, 5655,  195},
        L"   The Bramblegate Website - opens your browser to the Bramblegate website",           kNoTab},
    {ControlKind::Label,         L"Label7",     { 120, 3300, 5655,  195}, L"    ",              kNoTab},
    {ControlKind::Label,         L"Label8",     { 120, 3480, 6255,  615}, kCaptureButtonHelp,   kNoTab},
    {ControlKind::Line,          L"Line1(1)",   LineFromTo(120, 4260, 6420, 4260), L"",        kNoTab,
        {.foreColour = kBlack, .lineWidth = 2}},
    {ControlKind::CommandButton, L"cmdOK",      {5520, 4380,  900,  345}, L"OK",                0,
        {.isDefault = true, .isCancel = true}},
};
// clang-format on

inline constexpr FormDesign kForm{
    .name = L"frmHelp",
    .caption = L"Bramblegate Screenshot Utility - Help Section",
    .clientWidth = 6495,
    .clientHeight = 4785,
    .frame = FrameStyle::FixedDialog,
    .placement = Placement::CentreScreen,
    .showInTaskbar = false,
    .clipControls = false,
    .backColour = kTeal,
    .controls = kControls,
};

}  // namespace glint::frmHelp_design
