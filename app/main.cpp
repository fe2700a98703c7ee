#include <windows.h>

#include "app/frmMain.h"
#include "app/settings_keys.h"
#include "platform/application.h"
#include "resources/resource_ids.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    glint::Application& application = glint::Application::Get();
    application.Initialise(instance, std::wstring(glint::kApplicationTitle), IDI_GLINT);
    glint::frmMain main;
    if (!main.Create()) return 1;
    main.Show();
    main.Command2.SetFocus();
    return application.Run();
}
