#include <windows.h>

#include "app/frmMain.h"
#include "app/settings_keys.h"
#include "platform/application.h"
#include "platform/system_library.h"
#include "resources/resource_ids.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Before anything else: the first window loads the common controls and
    // the theme, which load DLLs of their own by name.
    glint::KeepDllSearchInSystemFolder();
    glint::Application& application = glint::Application::Get();
    application.Initialise(instance, std::wstring(glint::kApplicationTitle), IDI_GLINT);
    glint::frmMain main;
    if (!main.Create()) return 1;
    // Shown active: its activation gives the keyboard to the first control
    // in the tab order, the Capture button.
    main.Show();
    return application.Run();
}
