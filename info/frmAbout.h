// The About window: the application title, the version and the credits.
#pragma once

#include "info/info_form.h"

namespace glint {

class frmAbout : public InfoForm {
public:
    explicit frmAbout(const ImageBox& tile);
};

}  // namespace glint
