/*
 * Hands the About design and its shared rows to InfoForm, which supplies the behaviour.
 */
#include "info/frmAbout.h"

#include "info/frmAbout_design.h"

namespace glint {

frmAbout::frmAbout(const ImageBox& tile)
    : InfoForm(frmAbout_design::kForm, SharedRowsOf(frmAbout_design::kControls), tile) {}

}  // namespace glint
