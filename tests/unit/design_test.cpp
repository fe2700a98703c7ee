// Window designs as data: the tab order a table gives.
#include <gtest/gtest.h>

#include <vector>

#include "app/frmMain_design.h"
#include "platform/design.h"

namespace glint {
namespace {

TEST(TabOrderTest, FollowsTheTabColumnNotTheTableOrder) {
    constexpr ControlDesign rows[] = {
        {ControlKind::Label, L"a", {}, L"", kNoTab},
        {ControlKind::TextBox, L"b", {}, L"", 2},
        {ControlKind::CommandButton, L"c", {}, L"", 0},
        {ControlKind::TextBox, L"d", {}, L"", 2},
        {ControlKind::FileListBox, L"e", {}, L"", 1},
    };
    // Rows without a place are left out; equal places keep table order.
    EXPECT_EQ(TabOrder(rows), (std::vector<std::size_t>{2, 4, 1, 3}));
    EXPECT_TRUE(TabOrder(std::span<const ControlDesign>{}).empty());
}

TEST(ControlNamedTest, FindsRowsAndRefusesUnknownNames) {
    EXPECT_EQ(ControlNamed(frmMain_design::kControls, L"lblSaveType").box.left, 2580);
    EXPECT_THROW(ControlNamed(frmMain_design::kControls, L"lblsavetype"), std::invalid_argument);
}

}  // namespace
}  // namespace glint
