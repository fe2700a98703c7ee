// The About window: the application title, the version and the credits.
#pragma once

#include "platform/controls.h"
#include "platform/form.h"

namespace glint {

class frmAbout : public Form {
public:
    frmAbout();

    // Controls, as the design table names them.
    CommandButton& cmdOK;
    Label& lblTitle;
    Label& lblVersion;
    Label& Label1;
    Label& Label2;

protected:
    void Form_Load() override;
    void Form_Paint() override;

private:
    void cmdOK_Click();
};

}  // namespace glint
