// The About and Help windows as the tests know them: their designs, how each
// is opened from the main window's Help menu, and the texts they show.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "glint_process.h"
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
inline std::string InfoWindowName(const InfoWindow& window) {
    return window.name;
}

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

// A fresh run of the program with an empty settings key, in which one of
// the two windows is opened.
class InfoWindowFixture : public ::testing::TestWithParam<InfoWindow> {
protected:
    void SetUp() override {
        settings::Clear();
        glint_ = std::make_unique<Glint>(directory_.path());
        ASSERT_TRUE(glint_->Started());
    }
    void TearDown() override {
        glint_.reset();
        settings::Clear();
    }

    const glint::FormDesign& Design() const { return GetParam().design; }

    // Alt+H, then the item's key; the window once it has painted.
    HWND Open() const {
        EXPECT_TRUE(glint_->ChooseMenuItem('H', GetParam().menuKey)) << "the main window is active";
        HWND window = glint_->WaitForTopWindow(Design().name);
        EXPECT_NE(window, nullptr) << "Alt+H, " << static_cast<char>(GetParam().menuKey)
                                   << " opens \"" << Narrow(Design().caption) << "\"";
        return window;
    }

    TempDirectory directory_;
    std::unique_ptr<Glint> glint_;
};

}  // namespace e2e
