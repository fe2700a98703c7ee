// Process-wide state of the window toolkit: the open windows in the order
// they were opened, the display's DPI, the shared icon, and the message loop.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/picture.h"
#include "platform/window_order.h"

namespace glint {

class Form;

class Application {
public:
    static Application& Get();

    HINSTANCE Instance() const { return instance_; }
    int Dpi() const { return dpi_; }
    // An invisible window that owns the windows without a taskbar button of
    // their own.
    HWND ParkingOwner();
    HICON LargeIcon() const { return largeIcon_; }
    HICON SmallIcon() const { return smallIcon_; }
    std::shared_ptr<Picture> IconPicture() const { return iconPicture_; }

    OpenWindowList<Form*>& OpenWindows() { return openWindows_; }

    void Initialise(HINSTANCE instance);
    // Runs until the last window has closed.
    int Run();

private:
    Application() = default;
    HINSTANCE instance_ = nullptr;
    int dpi_ = 96;
    HWND parkingOwner_ = nullptr;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::shared_ptr<Picture> iconPicture_;
    OpenWindowList<Form*> openWindows_;
};

}  // namespace glint
