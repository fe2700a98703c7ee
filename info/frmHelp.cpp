#include "info/frmHelp.h"

#include "info/frmHelp_design.h"
#include "platform/application.h"
#include "platform/resource_pictures.h"
#include "resources/resource_ids.h"

namespace glint {

frmHelp::frmHelp(const ImageBox& tile)
    : InfoForm(frmHelp_design::kForm, SharedRowsOf(frmHelp_design::kControls), tile),
      Image1(Bind(RowOf<ImageBox>(frmHelp_design::kControls, L"Image1"))) {
    // Both belong to the window as designed, not to its loading; the tiles
    // cover the icon on every paint, as they cover the back colour.
    SetBackgroundPicture(Application::Get().IconPicture());
    Image1.SetPicture(LoadBitmapResource(IDR_BANNER_BMP));
}

}  // namespace glint
