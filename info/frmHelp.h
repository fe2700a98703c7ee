// The Help window: the title, the version, a picture of the main window and
// a page on the menus and the Capture button.
#pragma once

#include "info/info_form.h"

namespace glint {

class frmHelp : public InfoForm {
public:
    explicit frmHelp(const ImageBox& tile);

    // Controls, as the design table names them, beside the shared ones.
    ImageBox& Image1;
};

}  // namespace glint
