#include "info/frmAbout.h"

#include "info/frmAbout_design.h"

namespace glint {

frmAbout::frmAbout()
    : InfoForm(frmAbout_design::kForm),
      Label1(Get<Label>(L"Label1")),
      Label2(Get<Label>(L"Label2")) {}

}  // namespace glint
