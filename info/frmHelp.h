// The Help window: the title, the version, a picture of the main window and
// a page on the menus and the Capture button.
#pragma once

#include "platform/controls.h"
#include "platform/form.h"

namespace glint {

class frmHelp : public Form {
public:
    frmHelp();

    // Controls, as the design table names them.
    Label& lblTitle;
    Label& lblVersion;
    ImageBox& Image1;
    Label& Label9;
    Label& Label1;
    Label& Label2;
    Label& Label4;
    Label& Label5;
    Label& Label6;
    Label& Label7;
    Label& Label8;
    CommandButton& cmdOK;

protected:
    void Form_Load() override;
    void Form_Paint() override;

private:
    void cmdOK_Click();
};

}  // namespace glint
