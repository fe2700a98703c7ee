// The main window: the Capture button, the thumbnail, the counter, the save
// type and the file-name prefix, and the menus that open everything else.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/window_slot.h"

namespace glint {

class frmAbout;
class frmHelp;
class frmPicView;

class frmMain : public Form {
public:
    frmMain();
    ~frmMain() override;
    bool Create();

    enum class GrabResult {
        OnClipboard,       // the clipboard holds the capture
        ClipboardBusy,     // another program held the clipboard; `kept` has the capture
        ClipboardRefused,  // the clipboard opened but did not take it; `kept` has it
        ScreenUnreadable,
    };
    // Copies the display rectangle into a new bitmap and puts it on the clipboard.
    // When the clipboard does not take it, `kept` receives the bitmap so the
    // capture is not lost.
    GrabResult CaptureRegion(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                             unique_hbitmap& kept);

    // Controls, as the design table names them.
    TextBox& txtPix;
    CommandButton& Command2;
    Label& lblSaveType;
    ImageBox& Image2;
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
    void mnuHelpContents_Click();
    void mnuViewBrowser_Click();
    void mnuHelpAbout_Click();

    // How a capture was asked for: the button brings the window back active;
    // the hotkey leaves the window that was in front there (capture/).
    enum class CaptureStart { Button, Hotkey };
    void RunCaptures(CaptureStart start);
    void CaptureOnce(CaptureStart start);
    std::wstring GrabAndSave();
    std::wstring SaveCapture(const Picture& picture, unsigned long& error);
    void RegisterCaptureHotkey();
    void UnregisterCaptureHotkey();
    void CaptureHotkey_Pressed();
    void CaptureHotkey_TellTaken();

    void WriteGeometry();
    WindowSlot<frmPicView> picView_;
    WindowSlot<frmHelp> help_;
    WindowSlot<frmAbout> about_;
    bool unloaded_ = false;
    bool capturing_ = false;
    bool captureQueued_ = false;
    CaptureStart queuedStart_ = CaptureStart::Button;
    bool hotkeyRegistered_ = false;
    // The key another program holds, until the user has been told.
    std::wstring takenHotkeyText_;
    // Long enough for another program to finish a paste, short enough that a
    // stuck clipboard costs the user only a moment.
    static constexpr DWORD kClipboardWaitMs = 1000;
};

// The one main window, first opened and last closed; the other windows paint
// their backdrop from its Image2.
frmMain& MainWindow();

}  // namespace glint
