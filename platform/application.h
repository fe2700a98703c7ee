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
    // How many times the display (its depth, size or DPI) has changed while
    // the program ran: what a window drew for the display before is stale
    // once this moves on.
    unsigned DisplayChanges() const { return displayChanges_; }
    void NoteDisplayChange() { ++displayChanges_; }
    // An invisible window that owns the windows without a taskbar button of
    // their own.
    HWND ParkingOwner();
    // The window icons at the system's sizes.
    HICON LargeIcon();
    HICON SmallIcon();
    std::shared_ptr<Picture> IconPicture() const { return iconPicture_; }

    OpenWindowList<Form*>& OpenWindows() { return openWindows_; }

    // `iconId` names the icon resource every window and the graphical
    // buttons show.
    void Initialise(HINSTANCE instance, std::wstring title, int iconId);
    // Runs until the last window has closed.
    int Run();
    // Lets the pending window messages run, once, as the main loop runs them
    // (accelerators and dialog keys included), from inside a handler.
    void DoEvents();

    // Keeps a form whose window is gone until the message being handled is
    // done, then deletes it: its own handlers may still be on the stack.
    void DeleteLater(std::unique_ptr<Form> form);

private:
    Application() = default;
    // One message through the accelerators, the dialog keys and the window.
    void Dispatch(MSG& message);
    HINSTANCE instance_ = nullptr;
    std::wstring title_;
    int dpi_ = 96;
    unsigned displayChanges_ = 0;
    HWND parkingOwner_ = nullptr;
    int iconId_ = 0;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::shared_ptr<Picture> iconPicture_;
    OpenWindowList<Form*> openWindows_;
    std::vector<std::unique_ptr<Form>> closed_;
};

}  // namespace glint
