// The capture hotkey window: the system's hotkey control showing the key in
// force, None for no hotkey, OK to take the key shown at once, Cancel.
#pragma once

#include <cstdint>

#include "backdrop/tile_backdrop.h"
#include "capture/hotkey/capture_hotkey.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace glint {

class frmHotkey : public Form {
public:
    // `tile` holds the backdrop tile; its owner and the hotkey's outlive
    // this window.
    frmHotkey(const ImageBox& tile, CaptureHotkey& hotkey);

    Label& lblPrompt;
    HotkeyBox& hkyCapture;
    CommandButton& cmdNone;
    Label& lblCurrent;
    CommandButton& cmdOK;
    CommandButton& cmdCancel;

protected:
    void Form_Load() override;
    void Form_Paint() override;
    void Form_Unload(bool& cancel) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void cmdNone_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    const ImageBox& tile_;
    CaptureHotkey& hotkey_;
    BackdropCache backdrop_;
    // The box's value for the key in force, as shown at load: left as it is,
    // the key stays what it is (the box cannot show Win).
    std::uint16_t shown_ = 0;
};

}  // namespace glint
