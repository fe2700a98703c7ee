// Process-wide state of the window toolkit: the open windows in the order
// they were opened, the display's DPI, the shared icon, and the message loop.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/window_order.h"

namespace glint {

class Form;

class Application {
public:
    static Application& Get();

    HINSTANCE Instance() const { return instance_; }
    // The program's name, the title of its message boxes.
    const std::wstring& Title() const { return title_; }
    int Dpi() const { return dpi_; }
    // An invisible window that owns the windows without a taskbar button of
    // their own.
    HWND ParkingOwner();
    HICON LargeIcon() const { return largeIcon_; }
    HICON SmallIcon() const { return smallIcon_; }
    std::shared_ptr<Picture> IconPicture() const { return iconPicture_; }

    OpenWindowList<Form*>& OpenWindows() { return openWindows_; }

    // `iconId` names the icon resource every window and the graphical
    // buttons show.
    void Initialise(HINSTANCE instance, std::wstring title, int iconId);
    // Runs until the last window has closed.
    int Run();

    // Keeps a form whose window is gone until the message being handled is
    // done, then deletes it: its own handlers may still be on the stack.
    void DeleteLater(std::unique_ptr<Form> form);

private:
    Application() = default;
    HINSTANCE instance_ = nullptr;
    std::wstring title_;
    int dpi_ = 96;
    HWND parkingOwner_ = nullptr;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::shared_ptr<Picture> iconPicture_;
    OpenWindowList<Form*> openWindows_;
    std::vector<std::unique_ptr<Form>> closed_;
};

}  // namespace glint
