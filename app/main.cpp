#include <windows.h>

#include "app/frmMain.h"
#include "platform/application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    glint::Application& application = glint::Application::Get();
    application.Initialise(instance);
    glint::frmMain main;
    if (!main.Create()) return 1;
    main.Show();
    main.Command2.SetFocus();
    return application.Run();
}
