// What the About and Help windows share: the title and version lines their
// load handler fills, the OK button that closes them and the backdrop they
// paint.
#pragma once

#include "backdrop/tile_backdrop.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace glint {

class InfoForm : public Form {
public:
    // Controls, as both design tables name them.
    Label& lblTitle;
    Label& lblVersion;
    CommandButton& cmdOK;

protected:
    // The rows of the shared controls in one design's table.
    struct SharedRows {
        ControlRow<Label> title;
        ControlRow<Label> version;
        ControlRow<CommandButton> ok;
    };
    static consteval SharedRows SharedRowsOf(std::span<const ControlDesign> controls) {
        return {RowOf<Label>(controls, L"lblTitle"), RowOf<Label>(controls, L"lblVersion"),
                RowOf<CommandButton>(controls, L"cmdOK")};
    }

    // `tile` holds the backdrop tile; its owner outlives this window.
    InfoForm(const FormDesign& design, SharedRows rows, const ImageBox& tile);
    void Form_Load() override;
    void Form_Paint() override;

private:
    void cmdOK_Click();

    const ImageBox& tile_;
    BackdropCache backdrop_;
};

}  // namespace glint
