// The About and Help windows as the tests know them: their designs, how each
// is opened from the main window's Help menu, and the texts they show.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "info/frmAbout_design.h"
#include "info/frmHelp_design.h"
#include "platform/design.h"

namespace e2e {

inline constexpr wchar_t kShownTitle[] = L"The Bramblegate Screenshot Utility";
inline constexpr wchar_t kShownVersion[] = L"Version 1.2.1";

struct InfoWindow {
    const char* name;
    const glint::FormDesign& design;
    WORD menuKey;  // the item's access key in the Help menu (Alt+H)
};

inline const InfoWindow kAbout{"About", glint::frmAbout_design::kForm, 'A'};
inline const InfoWindow kHelp{"Help", glint::frmHelp_design::kForm, 'C'};

// For GoogleTest's names of parameterised cases.
inline std::string InfoWindowName(const InfoWindow& window) { return window.name; }

// The design's rows with the texts its load handler puts in the title and
// version labels.
inline std::vector<glint::ControlDesign> RowsAsLoaded(const glint::FormDesign& design) {
    std::vector<glint::ControlDesign> rows(design.controls.begin(), design.controls.end());
    for (glint::ControlDesign& row : rows) {
        if (std::wstring_view(row.name) == L"lblTitle") row.caption = kShownTitle;
        if (std::wstring_view(row.name) == L"lblVersion") row.caption = kShownVersion;
    }
    return rows;
}

}  // namespace e2e
