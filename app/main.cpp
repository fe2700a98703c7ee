#include <windows.h>

#include <string>

#include "app/frmMain.h"
#include "app/notification_area.h"
#include "app/settings_keys.h"
#include "app/start_switches.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/shell_folder.h"
#include "platform/system_library.h"
#include "resources/resource_ids.h"

namespace {

// Makes `folder` the current folder, where the captures go. The program's
// own captures folder (Pictures\Glint) is made when it is missing; for any
// other, the text of what the user is told.
std::wstring EnterCapturesFolder(const std::wstring& folder) {
    if (::SetCurrentDirectoryW(folder.c_str())) return {};
    const DWORD error = ::GetLastError();
    const std::wstring pictures = glint::PicturesFolder();
    if (!pictures.empty() &&
        glint::SameFolder(folder, pictures + L"\\" + std::wstring(glint::kOwnCapturesFolder)) &&
        ::CreateDirectoryW(folder.c_str(), nullptr) && ::SetCurrentDirectoryW(folder.c_str())) {
        return {};
    }
    return L"The folder the captures are to go to, " + folder + L", cannot be opened: " +
           glint::SystemErrorText(error) +
           L" Make the folder, or choose Start with Windows again in the Options menu from the "
           L"folder the captures should go to.";
}

std::wstring UnknownSwitchesText(const std::vector<std::wstring>& unknown) {
    if (unknown.empty()) return {};
    std::wstring text =
        L"These words on the command line mean nothing to the program and were "
        L"left out:";
    for (const std::wstring& word : unknown) text += L" " + word;
    return text;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    // Before anything else: the first window loads the common controls and
    // the theme, which load DLLs of their own by name.
    glint::KeepDllSearchInSystemFolder();
    const glint::StartSwitches switches = glint::ParseStartSwitches(arguments ? arguments : L"");
    // A copy that waits hidden in the notification area is the one the user
    // wants: it shows itself, and this start ends.
    if (glint::NotificationArea::ShowHiddenCopy()) return 0;
    // The system starts the program in its own folder: the captures go to the
    // folder named, never there.
    std::wstring problem = switches.folder ? EnterCapturesFolder(*switches.folder) : L"";
    // Until it is there, nothing is captured: not into the system folder.
    const std::wstring awaited = problem.empty() ? L"" : *switches.folder;
    const std::wstring unknown = UnknownSwitchesText(switches.unknown);
    if (!unknown.empty()) problem += (problem.empty() ? L"" : L"\n\n") + unknown;
    glint::Application& application = glint::Application::Get();
    application.Initialise(instance, std::wstring(glint::kApplicationTitle), IDI_GLINT);
    glint::frmMain main;
    if (!main.Create()) return 1;
    // Shown active: its activation gives the keyboard to the first control
    // in the tab order, the Capture button.
    main.Start(switches.tray, problem, awaited);
    return application.Run();
}
