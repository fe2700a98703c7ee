// The picture viewer: the .bmp files of the current directory, listed when
// the window opens, and a preview of the one selected.
#pragma once

#include "backdrop/tile_backdrop.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace glint {

class frmPicView : public Form {
public:
    // `tile` holds the backdrop tile; its owner outlives this window.
    explicit frmPicView(const ImageBox& tile);

    FileListBox& File1;
    ImageBox& Image1;

protected:
    void Form_Paint() override;

private:
    void File1_Click();

    const ImageBox& tile_;
    BackdropCache backdrop_;
};

}  // namespace glint
