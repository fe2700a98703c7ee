// The capture hotkey window's design: the window and its controls, in
// creation order. Portable: no Win32 here.
#pragma once

#include "platform/design.h"

namespace glint::frmHotkey_design {

// "None" has no access key: Alt and a letter pressed in the hotkey box are a
// key being chosen, not a button.
// clang-format off
inline constexpr ControlDesign kControls[] = {
//   kind                        name            left  top   width height  caption                             tab     look
    {ControlKind::Label,         L"lblPrompt",   { 120,  120, 4080,  225}, L"Press the keys to capture with:", kNoTab},
    {ControlKind::HotkeyBox,     L"hkyCapture",  { 120,  390, 2940,  315}, L"",                                0},
    {ControlKind::CommandButton, L"cmdNone",     {3180,  375, 1020,  345}, L"None",                            1},
    {ControlKind::Label,         L"lblCurrent",  { 120,  810, 4080,  390}, L"Now:",                            kNoTab},
    {ControlKind::CommandButton, L"cmdOK",       {2220, 1290,  900,  345}, L"OK",                              2,
        {.isDefault = true}},
    {ControlKind::CommandButton, L"cmdCancel",   {3300, 1290,  900,  345}, L"Cancel",                          3,
        {.isCancel = true}},
};
// clang-format on

inline constexpr FormDesign kForm{
    .name = L"frmHotkey",
    .caption = L"Glint - Capture Hotkey",
    .clientWidth = 4320,
    .clientHeight = 1755,
    .frame = FrameStyle::FixedDialog,
    .placement = Placement::CentreScreen,
    .showInTaskbar = false,
    .clipControls = true,
    .backColour = kTeal,
    .controls = kControls,
};

}  // namespace glint::frmHotkey_design
