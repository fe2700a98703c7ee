#include "info/info_form.h"

#include <string>

#include "app/frmMain.h"
#include "app/settings_keys.h"
#include "backdrop/tile_backdrop.h"
#include "info/version_text.h"

namespace glint {

InfoForm::InfoForm(const FormDesign& design)
    : Form(design),
      lblTitle(Get<Label>(L"lblTitle")),
      lblVersion(Get<Label>(L"lblVersion")),
      cmdOK(Get<CommandButton>(L"cmdOK")) {
    cmdOK.onClick = [this] { cmdOK_Click(); };
}

void InfoForm::Form_Load() {
    lblVersion.SetCaption(VersionText(kProgramVersion));
    lblTitle.SetCaption(std::wstring(kApplicationTitle));
}

void InfoForm::Form_Paint() {
    TileBackdrop(*this, MainWindow().Image2);
}

void InfoForm::cmdOK_Click() {
    Close();
}

}  // namespace glint
