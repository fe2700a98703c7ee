#include "app/frmMain.h"

#include "app/menu_ids.h"
#include "app/settings_keys.h"
#include "backdrop/tile_backdrop.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/resource_pictures.h"
#include "platform/settings_store.h"
#include "resources/resource_ids.h"

namespace glint {

namespace {

frmMain* gMainWindow = nullptr;

constexpr COLORREF kYellow = RGB(255, 255, 0);

HMENU BuildMenuBar() {
    HMENU view = ::CreatePopupMenu();
    ::AppendMenuW(view, MF_STRING, kMnuToolsPix, L"Picture Viewer");
    ::AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(view, MF_STRING, kMnuToolExit, L"E&xit\tCtrl+Q");
    HMENU help = ::CreatePopupMenu();
    ::AppendMenuW(help, MF_STRING, kMnuHelpContents, L"&Contents");
    ::AppendMenuW(help, MF_STRING, kMnuViewBrowser, L"The &Bramblegate Website");
    ::AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(help, MF_STRING, kMnuHelpAbout, L"&About Zenzen...");
    HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    return bar;
}

}  // namespace

frmMain& MainWindow() { return *gMainWindow; }

frmMain::frmMain()
    : txtPix(Add<TextBox>(TwipRect{2220, 420, 1455, 285}, L"ZenthaCapture")),
      Command2(Add<CommandButton>(TwipRect{60, 60, 915, 675}, L"Capture",
                                  ButtonStyle{.graphical = true},
                                  Application::Get().IconPicture())),
      lblSaveType(Add<Label>(TwipRect{2580, 120, 1035, 195}, L"Incremental",
                             LabelStyle{.alignment = Alignment::Centre,
                                        .opaque = true,
                                        .font = FontSpec{L"MS Sans Serif", 8.25, true}})),
      Image2(Add<ImageBox>(TwipRect{2220, 660, 2175, 1500}, false, false)),
      Label2(Add<Label>(TwipRect{2160, 60, 315, 255}, L"0",
                        LabelStyle{.alignment = Alignment::Centre,
                                   .foreColour = kYellow,
                                   .font = FontSpec{L"MS Sans Serif", 9.75, true}})),
      Image1(Add<ImageBox>(TwipRect{1020, 60, 1035, 675}, true, false)) {
    gMainWindow = this;
    Image2.SetVisible(false);
    Command2.onClick = [this] { Command2_Click(); };
    lblSaveType.onDblClick = [this] { lblSaveType_DblClick(); };
    OnMenu(kMnuToolsPix, [this] { mnuToolsPix_Click(); });
    OnMenu(kMnuToolExit, [this] { mnuToolExit_Click(); });
    OnMenu(kMnuHelpContents, [this] { mnuHelpContents_Click(); });
    OnMenu(kMnuViewBrowser, [this] { mnuViewBrowser_Click(); });
    OnMenu(kMnuHelpAbout, [this] { mnuHelpAbout_Click(); });
}

bool frmMain::Create() {
    FormDesign design;
    design.className = L"frmMain";
    design.caption = L"The Bramblegate Screenshot Utiltiy";
    design.clientWidth = 3750;
    design.clientHeight = 795;
    design.frame = FrameStyle::FixedSingle;
    design.placement = Placement::Explicit;
    design.clientLeft = 45;
    design.clientTop = 7425;
    design.showInTaskbar = true;
    design.clipControls = true;
    design.menu = BuildMenuBar();
    ACCEL exit{FCONTROL | FVIRTKEY, 'Q', kMnuToolExit};
    SetAccelerators(unique_haccel(::CreateAcceleratorTableW(&exit, 1)));
    if (!Form::Create(design)) return false;
    // Tab goes from the Capture button to the prefix box: the button is first
    // in the window order even though the box was created first.
    ::SetWindowPos(Command2.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

void frmMain::Form_Load() {
    Image2.SetPicture(LoadGifResource(IDR_TILE_GIF));
    txtPix.SetText(
        ReadSetting(kApplicationTitle, kSettingsSection, kKeyLastCaption, kDefaultCaption));
    lblSaveType.SetCaption(
        ReadSetting(kApplicationTitle, kSettingsSection, kKeyLastSaveType, kDefaultSaveType));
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
        default:
            return Form::HandleMessage(message, wParam, lParam);
    }
}

void frmMain::mnuToolsPix_Click() {}
void frmMain::mnuHelpContents_Click() {}
void frmMain::mnuViewBrowser_Click() {}
void frmMain::mnuHelpAbout_Click() {}

}  // namespace glint
