#include "app/frmMain.h"

#include "app/frmMain_design.h"
#include "app/menu_ids.h"
#include "app/settings_keys.h"
#include "backdrop/tile_backdrop.h"
#include "capture/capture_hotkey.h"
#include "info/frmAbout.h"
#include "info/frmHelp.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/resource_pictures.h"
#include "platform/settings_store.h"
#include "resources/resource_ids.h"
#include "viewer/frmPicView.h"

namespace glint {

namespace {

frmMain* gMainWindow = nullptr;

unique_hmenu BuildMenuBar() {
    HMENU view = ::CreatePopupMenu();
    ::AppendMenuW(view, MF_STRING, kMnuToolsPix, L"Picture Viewer");
    ::AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(view, MF_STRING, kMnuToolExit, L"E&xit\tCtrl+Q");
    HMENU help = ::CreatePopupMenu();
    ::AppendMenuW(help, MF_STRING, kMnuHelpContents, L"&Contents");
    ::AppendMenuW(help, MF_STRING, kMnuViewBrowser, L"The &Bramblegate Website");
    ::AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(help, MF_STRING, kMnuHelpAbout, L"&About Zenzen...");
    unique_hmenu bar(::CreateMenu());
    // From here on the bar owns the two menus and destroys them with itself.
    ::AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    ::AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    return bar;
}

}  // namespace

frmMain& MainWindow() { return *gMainWindow; }

frmMain::frmMain()
    : Form(frmMain_design::kForm),
      txtPix(Get<TextBox>(L"txtPix")),
      Command2(Get<CommandButton>(L"Command2")),
      lblSaveType(Get<Label>(L"lblSaveType")),
      Image2(Get<ImageBox>(L"Image2")),
      Label2(Get<Label>(L"Label2")),
      Image1(Get<ImageBox>(L"Image1")) {
    gMainWindow = this;
    Command2.onClick = [this] { Command2_Click(); };
    lblSaveType.onDblClick = [this] { lblSaveType_DblClick(); };
    OnMenu(kMnuToolsPix, [this] { mnuToolsPix_Click(); });
    OnMenu(kMnuToolExit, [this] { mnuToolExit_Click(); });
    OnMenu(kMnuHelpContents, [this] { mnuHelpContents_Click(); });
    OnMenu(kMnuViewBrowser, [this] { mnuViewBrowser_Click(); });
    OnMenu(kMnuHelpAbout, [this] { mnuHelpAbout_Click(); });
}

// The secondary windows are closed by now; their slots let go of them.
frmMain::~frmMain() = default;

bool frmMain::Create() {
    ACCEL exit{FCONTROL | FVIRTKEY, 'Q', kMnuToolExit};
    SetAccelerators(unique_haccel(::CreateAcceleratorTableW(&exit, 1)));
    return Form::Create(BuildMenuBar());
}

void frmMain::Form_Load() {
    Image2.SetPicture(LoadGifResource(IDR_TILE_GIF));
    txtPix.SetText(
        ReadSetting(kApplicationTitle, kSettingsSection, kKeyLastCaption, kDefaultCaption));
    lblSaveType.SetCaption(
        ReadSetting(kApplicationTitle, kSettingsSection, kKeyLastSaveType, kDefaultSaveType));
    RegisterCaptureHotkey();
}

void frmMain::Form_Paint() { TileBackdrop(*this, Image2); }

void frmMain::mnuToolExit_Click() {
    const unsigned long captionError =
        WriteSetting(kApplicationTitle, kSettingsSection, kKeyLastCaption, txtPix.Text());
    const unsigned long saveTypeError =
        WriteSetting(kApplicationTitle, kSettingsSection, kKeyLastSaveType, lblSaveType.Caption());
    if (captionError || saveTypeError) {
        ShowError(hwnd(), L"The file-name prefix and save type could not be saved for the next start.",
                  captionError ? captionError : saveTypeError);
    }
    Close();
}

void frmMain::Form_Unload(bool& /*cancel*/) {
    if (unloaded_) return;
    unloaded_ = true;
    UnregisterCaptureHotkey();
    for (Form* window : Application::Get().OpenWindows().ClosingOrder()) {
        if (window != this) window->Close();
    }
    if (IsMinimised()) return;
    WriteGeometry();
}

void frmMain::WriteGeometry() {
    const float values[] = {static_cast<float>(Left()), static_cast<float>(Top()),
                            static_cast<float>(Width()), static_cast<float>(Height())};
    for (std::size_t i = 0; i < kGeometryKeys.size(); ++i) {
        WriteSetting(kApplicationTitle, kSettingsSection, kGeometryKeys[i], GeometryText(values[i]));
    }
}

LRESULT frmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The session is ending and this process with it: close as the
            // close box would, so the closing sequence runs.
            if (wParam) {
                bool cancel = false;
                Form_Unload(cancel);
            }
            return 0;
        case WM_HOTKEY:
            if (wParam == kCaptureHotkeyId) CaptureHotkey_Pressed();
            return 0;
        case kMsgCaptureHotkeyTaken:
            CaptureHotkey_TellTaken();
            return 0;
        default:
            return Form::HandleMessage(message, wParam, lParam);
    }
}

void frmMain::mnuToolsPix_Click() { picView_.Open(); }
void frmMain::mnuHelpContents_Click() { help_.Open(); }
void frmMain::mnuHelpAbout_Click() { about_.Open(); }

}  // namespace glint
