#include "capture/hotkey/frmHotkey.h"

#include <string>

#include "capture/hotkey/frmHotkey_design.h"
#include "platform/message_box.h"

namespace glint {

namespace {

using frmHotkey_design::kControls;

}  // namespace

frmHotkey::frmHotkey(const ImageBox& tile, CaptureHotkey& hotkey)
    : Form(frmHotkey_design::kForm),
      lblPrompt(Bind(RowOf<Label>(kControls, L"lblPrompt"))),
      hkyCapture(Bind(RowOf<HotkeyBox>(kControls, L"hkyCapture"))),
      cmdNone(Bind(RowOf<CommandButton>(kControls, L"cmdNone"))),
      lblCurrent(Bind(RowOf<Label>(kControls, L"lblCurrent"))),
      cmdOK(Bind(RowOf<CommandButton>(kControls, L"cmdOK"))),
      cmdCancel(Bind(RowOf<CommandButton>(kControls, L"cmdCancel"))),
      tile_(tile),
      hotkey_(hotkey) {
    cmdNone.onClick = [this] { cmdNone_Click(); };
    cmdOK.onClick = [this] { cmdOK_Click(); };
    cmdCancel.onClick = [this] { cmdCancel_Click(); };
}

void frmHotkey::Form_Load() {
    const auto hotkey = hotkey_.Current();
    shown_ = hotkey ? HotkeyControlValue(*hotkey) : 0;
    hkyCapture.SetValue(shown_);
    lblCurrent.SetCaption(CurrentHotkeyLine(hotkey, hotkey_.Held()));
}

void frmHotkey::Form_Paint() { TileBackdrop(*this, tile_, backdrop_); }

// While this window has the keyboard the key in force is let go, so pressed
// here it shows in the box, as any other key, instead of capturing.
LRESULT frmHotkey::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE) hotkey_.Pause(LOWORD(wParam) != WA_INACTIVE);
    return Form::HandleMessage(message, wParam, lParam);
}

void frmHotkey::Form_Unload(bool& /*cancel*/) { hotkey_.Pause(false); }

void frmHotkey::cmdNone_Click() {
    hkyCapture.SetValue(0);
    hkyCapture.SetFocus();
}

void frmHotkey::cmdOK_Click() {
    const std::uint16_t value = hkyCapture.Value();
    const std::optional<Hotkey> chosen =
        value == shown_ ? hotkey_.Current() : HotkeyFromControlValue(value);
    const HotkeyChange change = hotkey_.Change(chosen);
    if (change.Done()) {
        Close();
        return;
    }
    // The window stays, with the key shown, for another choice.
    ShowError(hwnd(), change.message, change.systemError);
    hkyCapture.SetFocus();
}

void frmHotkey::cmdCancel_Click() { Close(); }

}  // namespace glint
