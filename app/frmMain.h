// The main window: the Capture button, the thumbnail, the counter, the save
// type and the file-name prefix, and the menus that open everything else.
#pragma once

#include <cstdint>

#include "backdrop/tile_backdrop.h"
#include "capture/capture_command.h"
#include "capture/screen_grab.h"
#include "platform/controls.h"
#include "platform/form.h"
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

    // Copies the display rectangle into a new bitmap and puts it on the
    // clipboard, as a capture's grab does.
    GrabResult CaptureRegion(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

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

    // The closing sequence: the saves finished, the other windows closed,
    // the geometry written.
    void Unload();
    void WriteGeometry();
    // The radio marks on the capture area and the save format in use.
    void ShowCaptureArea();
    void ShowSaveFormat();
    CaptureCommand capture_;
    BackdropCache backdrop_;
    WindowSlot<frmPicView> picView_;
    WindowSlot<frmHelp> help_;
    WindowSlot<frmAbout> about_;
    WindowSlot<frmHotkey> hotkeyWindow_;
    bool unloaded_ = false;
};

}  // namespace glint
