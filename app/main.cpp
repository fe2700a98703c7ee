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
    // Shown active: its activation gives the keyboard to the first control
    // in the tab order, the Capture button.
    main.Show();
    return application.Run();
}
