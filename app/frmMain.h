// The main window: the Capture button, the thumbnail, the counter, the save
// type and the file-name prefix, and the menus that open everything else.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "app/menu_ids.h"
#include "app/notification_area.h"
#include "backdrop/tile_backdrop.h"
#include "capture/capture_command.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/window_slot.h"

namespace glint {

class frmAbout;
class frmHelp;
class frmHotkey;
class frmPicView;

class frmMain : public Form {
public:
    frmMain();
    ~frmMain() override;
    bool Create();
    // The first showing: hidden in the notification area with `hidden` (the
    // start with Windows), else on the screen; `problem`, when not empty, is
    // told once the window is shown (and keeps it shown). `awaitedFolder`,
    // when not empty, is the captures folder the command line named that is
    // not there: no capture is taken until it is, and then it is entered.
    void Start(bool hidden, const std::wstring& problem, const std::wstring& awaitedFolder);

    // Controls, as the design table names them.
    TextBox& txtPix;
    CommandButton& Command2;
    Label& lblSaveType;
    ImageBox& Image2;  // the backdrop tile of every window
    Label& Label2;
    ImageBox& Image1;

protected:
    void Form_Load() override;
    void Form_Paint() override;
    void Form_Unload(bool& cancel) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The menu bar's table: each row's caption, command and handler.
    static std::span<const MenuRow<frmMain, MenuId>> MenuRows();
    // The menu of the icon in the notification area.
    static std::span<const MenuRow<frmMain, MenuId>> IconMenuRows();

    void Command2_Click();
    void lblSaveType_DblClick();
    void mnuToolsPix_Click();
    void mnuToolExit_Click();
    void mnuOptionsTopLeft_Click();
    void mnuOptionsGameWindow_Click();
    void mnuOptionsSaveBmp_Click();
    void mnuOptionsSavePng_Click();
    void mnuHelpContents_Click();
    void mnuViewBrowser_Click();
    void mnuHelpAbout_Click();
    void mnuOptionsHotkey_Click();
    void mnuOptionsSound_Click();
    void mnuOptionsFolder_Click();
    void mnuOptionsNotificationArea_Click();
    void mnuOptionsStartWithWindows_Click();
    void mnuIconShow_Click();
    void mnuIconHide_Click();

    // The closing sequence: the saves finished, the other windows closed,
    // the geometry written.
    void Unload();
    void WriteGeometry();
    // The radio marks on the capture area and the save format in use.
    void ShowCaptureArea();
    void ShowSaveFormat();
    // The check marks of the notification area and the start with Windows.
    void ShowPlaceChecks();
    // The icon's menu at the pointer, and its tooltip brought up to date.
    void ShowIconMenu();
    void UpdateIconTip();
    // Whether a capture may go ahead: the folder the command line named is
    // the current folder, or none was named.
    bool CapturesFolderEntered();
    CaptureCommand capture_;
    BackdropCache backdrop_;
    WindowSlot<frmPicView> picView_;
    WindowSlot<frmHelp> help_;
    WindowSlot<frmAbout> about_;
    WindowSlot<frmHotkey> hotkeyWindow_;
    // Made with the window.
    std::unique_ptr<NotificationArea> notificationArea_;
    bool unloaded_ = false;
    std::wstring awaitedFolder_;
};

}  // namespace glint
