/*
 * Binds the shared rows to controls, then leaves the window to its load, paint and click handlers.
 */
#include "info/info_form.h"

#include <string>

#include "info/application_title.h"
#include "info/version_text.h"

namespace glint {

InfoForm::InfoForm(const FormDesign& design, SharedRows rows, const ImageBox& tile)
    : Form(design),
      lblTitle(Bind(rows.title)),
      lblVersion(Bind(rows.version)),
      cmdOK(Bind(rows.ok)),
      tile_(tile) {
    cmdOK.onClick = [this] { cmdOK_Click(); };
}

// Replaces the designs' captions "Version" and "Application Title", which are only placeholders
// until the window loads.
void InfoForm::Form_Load() {
    lblVersion.SetCaption(VersionText(kProgramVersion));
    lblTitle.SetCaption(std::wstring(kApplicationTitle));
}

void InfoForm::Form_Paint() { TileBackdrop(*this, tile_, backdrop_); }

void InfoForm::cmdOK_Click() { Close(); }

}  // namespace glint
