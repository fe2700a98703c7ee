#include "info/frmHelp.h"

#include "info/frmHelp_design.h"
#include "platform/application.h"
#include "platform/resource_pictures.h"
#include "resources/resource_ids.h"

namespace glint {

frmHelp::frmHelp()
    : InfoForm(frmHelp_design::kForm),
      Image1(Get<ImageBox>(L"Image1")),
      Label9(Get<Label>(L"Label9")),
      Label1(Get<Label>(L"Label1")),
      Label2(Get<Label>(L"Label2")),
      Label4(Get<Label>(L"Label4")),
      Label5(Get<Label>(L"Label5")),
      Label6(Get<Label>(L"Label6")),
      Label7(Get<Label>(L"Label7")),
      Label8(Get<Label>(L"Label8")) {
    // Both belong to the window as designed, not to its loading; the tiles
    // cover the icon on every paint, as they cover the back colour.
    SetBackgroundPicture(Application::Get().IconPicture());
    Image1.SetPicture(LoadBitmapResource(IDR_BANNER_BMP));
}

}  // namespace glint
