// What the About and Help windows share: the title and version lines their
// load handler fills, the OK button that closes them and the backdrop they
// paint.
#pragma once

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
    explicit InfoForm(const FormDesign& design);
    void Form_Load() override;
    void Form_Paint() override;

private:
    void cmdOK_Click();
};

}  // namespace glint
