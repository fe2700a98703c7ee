// The Help window: the title, the version, a picture of the main window and
// a page on the menus and the Capture button.
#pragma once

#include "info/info_form.h"

namespace glint {

class frmHelp : public InfoForm {
public:
    frmHelp();

    // Controls, as the design table names them, beside the shared ones.
    ImageBox& Image1;
    Label& Label9;
    Label& Label1;
    Label& Label2;
    Label& Label4;
    Label& Label5;
    Label& Label6;
    Label& Label7;
    Label& Label8;
};

}  // namespace glint
