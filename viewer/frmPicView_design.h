// The picture viewer's design: the window, the file list and the preview.
// Portable: no Win32 here.
#pragma once

#include "platform/design.h"

namespace glint::frmPicView_design {

// clang-format off
inline constexpr ControlDesign kControls[] = {
//   kind                      name       left  top  width height  caption  tab  look
    {ControlKind::FileListBox, L"File1",  { 120, 120, 1455, 3990}, L"",     0,   {.pattern = L"*.bmp"}},
    {ControlKind::ImageBox,    L"Image1", {1680, 120, 4875, 3975}, L"",     kNoTab,
        {.stretch = true, .border = true}},
};
// clang-format on

// The preview's size from the first selection on; its top-left corner stays.
inline constexpr double kPreviewWidth = 4035;
inline constexpr double kPreviewHeight = 3195;

inline constexpr FormDesign kForm{
    .name = L"frmPicView",
    .caption = L"Glint - Picture Viewer",
    .clientWidth = 6630,
    .clientHeight = 4170,
    .frame = FrameStyle::FixedDialog,
    .placement = Placement::SystemDefault,
    .showInTaskbar = false,
    .clipControls = true,
    .backColour = kTeal,
    .controls = kControls,
};

}  // namespace glint::frmPicView_design
