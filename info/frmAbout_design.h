// The About window's design: the window and its controls, in creation order.
// Portable: no Win32 here.
#pragma once

#include "platform/design.h"

namespace glint::frmAbout_design {

inline constexpr FontStyle kTitleFont{L"MS Sans Serif", 8.25, true};

// Each credit line names one of the program's authors.
inline constexpr const wchar_t* kCodeCredit = L"Code: the Bramblegate team";
inline constexpr const wchar_t* kArtworkCredit = L"Artwork: the Bramblegate team";

// clang-format off
inline constexpr ControlDesign kControls[] = {
//   kind                        name           left  top   width height  caption               tab     look
    {ControlKind::CommandButton, L"cmdOK",      {2100, 1560,  900,  345}, L"OK",                0,
        {.isDefault = true, .isCancel = true}},
    {ControlKind::Label,         L"lblTitle",   { 120,  120, 2865,  480}, L"Application Title", kNoTab,
        {.font = kTitleFont, .foreColour = kYellow}},
    {ControlKind::Label,         L"lblVersion", { 120,  660, 2805,  225}, L"Version",           kNoTab},
    {ControlKind::Label,         L"Label1",     { 120,  900, 2895,  255}, kCodeCredit,          kNoTab},
    {ControlKind::Label,         L"Label2",     { 120, 1140, 2895,  255}, kArtworkCredit,       kNoTab},
    {ControlKind::Line,          L"Line1(0)",   LineFromTo(120, 1440, 3000, 1440), L"",        kNoTab,
        {.foreColour = kBlack, .lineWidth = 2}},
};
// clang-format on

inline constexpr FormDesign kForm{
    .name = L"frmAbout",
    .caption = L"About Glint...",
    .clientWidth = 3120,
    .clientHeight = 2010,
    .frame = FrameStyle::FixedDialog,
    .placement = Placement::CentreScreen,
    .showInTaskbar = false,
    .clipControls = false,
    .backColour = kTeal,
    .controls = kControls,
};

}  // namespace glint::frmAbout_design
