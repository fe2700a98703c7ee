#include "info/frmAbout.h"

#include "app/frmMain.h"
#include "app/settings_keys.h"
#include "backdrop/tile_backdrop.h"
#include "info/frmAbout_design.h"
#include "info/version_text.h"

namespace glint {

frmAbout::frmAbout()
    : Form(frmAbout_design::kForm),
      cmdOK(Get<CommandButton>(L"cmdOK")),
      lblTitle(Get<Label>(L"lblTitle")),
      lblVersion(Get<Label>(L"lblVersion")),
      Label1(Get<Label>(L"Label1")),
      Label2(Get<Label>(L"Label2")) {
    cmdOK.onClick = [this] { cmdOK_Click(); };
}

void frmAbout::Form_Load() {
    lblVersion.SetCaption(VersionText(kProgramVersion));
    lblTitle.SetCaption(std::wstring(kApplicationTitle));
}

void frmAbout::Form_Paint() { TileBackdrop(*this, MainWindow().Image2); }

void frmAbout::cmdOK_Click() { Close(); }

}  // namespace glint
