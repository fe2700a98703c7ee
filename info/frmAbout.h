// The About window: the application title, the version and the credits.
#pragma once

#include "info/info_form.h"

namespace glint {

class frmAbout : public InfoForm {
public:
    frmAbout();

    // Controls, as the design table names them, beside the shared ones.
    Label& Label1;
    Label& Label2;
};

}  // namespace glint
