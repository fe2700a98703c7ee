#include "app/frmMain.h"

#include "app/frmMain_design.h"
#include "app/menu_ids.h"
#include "app/settings_keys.h"
#include "capture/capture_folder.h"
#include "capture/hotkey/frmHotkey.h"
#include "capture/save/save_format.h"
#include "info/frmAbout.h"
#include "info/frmHelp.h"
#include "info/website_command.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/resource_pictures.h"
#include "platform/settings_store.h"
#include "resources/resource_ids.h"
#include "viewer/frmPicView.h"

namespace glint {

namespace {

using frmMain_design::kControls;

constexpr SettingsPlace kSettings{kApplicationTitle, kSettingsSection};

// Items shown with the round mark of a choice among several.
void MakeRadioItems(HMENU menu, std::initializer_list<UINT> ids) {
    for (UINT id : ids) {
        MENUITEMINFOW radio{};
        radio.cbSize = sizeof radio;
        radio.fMask = MIIM_FTYPE;
        radio.fType = MFT_STRING | MFT_RADIOCHECK;
        ::SetMenuItemInfoW(menu, id, FALSE, &radio);
    }
}

// A group of the Options menu starts after a separator, unless it is the first.
void StartGroup(HMENU menu) {
    if (::GetMenuItemCount(menu) > 0) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

// What a capture copies: one radio item each.
void AppendCaptureAreaItems(HMENU options) {
    StartGroup(options);
    ::AppendMenuW(options, MF_STRING, kMnuOptionsTopLeft, L"Capture the &Top-Left 640 x 480");
    ::AppendMenuW(options, MF_STRING, kMnuOptionsGameWindow, L"Capture the &Game Window");
    MakeRadioItems(options, {kMnuOptionsTopLeft, kMnuOptionsGameWindow});
}

// The format a capture is saved in: one radio item each.
void AppendSaveFormatItems(HMENU options) {
    StartGroup(options);
    ::AppendMenuW(options, MF_STRING, kMnuOptionsSaveBmp, L"Save as &BMP");
    ::AppendMenuW(options, MF_STRING, kMnuOptionsSavePng, L"Save as &PNG");
    MakeRadioItems(options, {kMnuOptionsSaveBmp, kMnuOptionsSavePng});
}

// The hotkey's items.
void AppendHotkeyItems(HMENU options, bool soundOn) {
    StartGroup(options);
    ::AppendMenuW(options, MF_STRING, kMnuOptionsHotkey, L"Capture &Hotkey...");
    ::AppendMenuW(options, MF_STRING | (soundOn ? MF_CHECKED : MF_UNCHECKED), kMnuOptionsSound,
                  L"&Sound on Hotkey Captures");
}

// The captures folder's.
void AppendCapturesFolderItems(HMENU options) {
    StartGroup(options);
    ::AppendMenuW(options, MF_STRING, kMnuOptionsFolder, L"&Open Captures Folder");
}

// The Options menu, in groups parted by separators.
HMENU BuildOptionsMenu(bool soundOn) {
    HMENU options = ::CreatePopupMenu();
    AppendCaptureAreaItems(options);
    AppendSaveFormatItems(options);
    AppendHotkeyItems(options, soundOn);
    AppendCapturesFolderItems(options);
    return options;
}

unique_hmenu BuildMenuBar(bool soundOn) {
    HMENU view = ::CreatePopupMenu();
    ::AppendMenuW(view, MF_STRING, kMnuToolsPix, L"Picture Viewer");
    ::AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(view, MF_STRING, kMnuToolExit, L"E&xit\tCtrl+Q");
    HMENU options = BuildOptionsMenu(soundOn);
    HMENU help = ::CreatePopupMenu();
    ::AppendMenuW(help, MF_STRING, kMnuHelpContents, L"&Contents");
    ::AppendMenuW(help, MF_STRING, kMnuViewBrowser, L"The &Bramblegate Website");
    ::AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(help, MF_STRING, kMnuHelpAbout, L"&About Zenzen...");
    unique_hmenu bar(::CreateMenu());
    // From here on the bar owns the menus and destroys them with itself.
    ::AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    ::AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"&Options");
    ::AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    return bar;
}

}  // namespace

frmMain::frmMain()
    : Form(frmMain_design::kForm),
      txtPix(Bind(RowOf<TextBox>(kControls, L"txtPix"))),
      Command2(Bind(RowOf<CommandButton>(kControls, L"Command2"))),
      lblSaveType(Bind(RowOf<Label>(kControls, L"lblSaveType"))),
      Image2(Bind(RowOf<ImageBox>(kControls, L"Image2"))),
      Label2(Bind(RowOf<Label>(kControls, L"Label2"))),
      Image1(Bind(RowOf<ImageBox>(kControls, L"Image1"))),
      capture_(*this, CaptureControls{txtPix, lblSaveType, Label2, Image1}, kSettings) {
    Command2.onClick = [this] { Command2_Click(); };
    lblSaveType.onDblClick = [this] { lblSaveType_DblClick(); };
    OnMenu(kMnuToolsPix, [this] { mnuToolsPix_Click(); });
    OnMenu(kMnuToolExit, [this] { mnuToolExit_Click(); });
    OnMenu(kMnuOptionsTopLeft, [this] { mnuOptionsTopLeft_Click(); });
    OnMenu(kMnuOptionsGameWindow, [this] { mnuOptionsGameWindow_Click(); });
    OnMenu(kMnuOptionsSaveBmp, [this] { mnuOptionsSaveBmp_Click(); });
    OnMenu(kMnuOptionsSavePng, [this] { mnuOptionsSavePng_Click(); });
    OnMenu(kMnuOptionsHotkey, [this] { mnuOptionsHotkey_Click(); });
    OnMenu(kMnuOptionsSound, [this] { mnuOptionsSound_Click(); });
    OnMenu(kMnuOptionsFolder, [this] { mnuOptionsFolder_Click(); });
    OnMenu(kMnuHelpContents, [this] { mnuHelpContents_Click(); });
    OnMenu(kMnuViewBrowser, [this] { mnuViewBrowser_Click(); });
    OnMenu(kMnuHelpAbout, [this] { mnuHelpAbout_Click(); });
}

// The secondary windows are closed by now; their slots let go of them.
frmMain::~frmMain() = default;

bool frmMain::Create() {
    ACCEL exit{FCONTROL | FVIRTKEY, 'Q', kMnuToolExit};
    SetAccelerators(unique_haccel(::CreateAcceleratorTableW(&exit, 1)));
    return Form::Create(BuildMenuBar(capture_.Cue().SoundOn()));
}

void frmMain::Form_Load() {
    Image2.SetPicture(LoadGifResource(IDR_TILE_GIF));
    txtPix.SetText(ReadSetting(kApplicationTitle, kSettingsSection, kKeyLastCaption, kDefaultCaption));
    lblSaveType.SetCaption(
        ReadSetting(kApplicationTitle, kSettingsSection, kKeyLastSaveType, kDefaultSaveType));
    capture_.ReadCaptureArea();
    ShowCaptureArea();
    capture_.ReadSaveFormat();
    ShowSaveFormat();
    capture_.CaptureKey().Register();
}

void frmMain::Form_Paint() { TileBackdrop(*this, Image2, backdrop_); }

void frmMain::Command2_Click() { capture_.Press(CaptureCommand::Start::Button); }

void frmMain::lblSaveType_DblClick() { capture_.ToggleSaveType(); }

void frmMain::mnuOptionsTopLeft_Click() {
    capture_.ChooseCaptureArea(CaptureAreaChoice::TopLeft);
    ShowCaptureArea();
}

void frmMain::mnuOptionsGameWindow_Click() {
    capture_.ChooseCaptureArea(CaptureAreaChoice::GameWindow);
    ShowCaptureArea();
}

void frmMain::ShowCaptureArea() {
    const UINT chosen = capture_.CaptureAreaChosen() == CaptureAreaChoice::GameWindow
                            ? kMnuOptionsGameWindow
                            : kMnuOptionsTopLeft;
    // By command, so the items are found in the Options menu wherever it is.
    ::CheckMenuRadioItem(::GetMenu(hwnd()), kMnuOptionsTopLeft, kMnuOptionsGameWindow, chosen,
                         MF_BYCOMMAND);
}

void frmMain::mnuOptionsSaveBmp_Click() {
    capture_.ChooseSaveFormat(SaveFormat::Bmp);
    ShowSaveFormat();
}

void frmMain::mnuOptionsSavePng_Click() {
    capture_.ChooseSaveFormat(SaveFormat::Png);
    ShowSaveFormat();
}

void frmMain::ShowSaveFormat() {
    const UINT chosen =
        capture_.SaveFormatChosen() == SaveFormat::Png ? kMnuOptionsSavePng : kMnuOptionsSaveBmp;
    ::CheckMenuRadioItem(::GetMenu(hwnd()), kMnuOptionsSaveBmp, kMnuOptionsSavePng, chosen,
                         MF_BYCOMMAND);
}

GrabResult frmMain::CaptureRegion(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                  std::int16_t y2) {
    return Grab(CaptureArea{x1, y1, x2, y2}, hwnd(), nullptr);
}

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

void frmMain::Form_Unload(bool& cancel) {
    if (unloaded_) return;
    // A close that comes while a capture runs (Exit right after a burst of
    // presses) waits for it: every press taken is captured first.
    if (capture_.Busy()) {
        cancel = true;
        capture_.CloseWhenDone();
        return;
    }
    Unload();
}

void frmMain::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // Nothing handed to the save thread is lost at exit.
    capture_.FinishSaves();
    capture_.CaptureKey().Unregister();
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
            // The session is ending and this process with it: the closing
            // sequence runs now, as the close box would run it, saves and
            // all, whatever is under way.
            if (wParam) Unload();
            return 0;
        default:
            if (const auto handled = capture_.HandleMessage(message, wParam, lParam)) {
                return *handled;
            }
            return Form::HandleMessage(message, wParam, lParam);
    }
}

// Each secondary window is handed the tile it paints its backdrop from; the
// viewer lists the folder the captures go to now, and the .png files too
// while captures are saved as PNG.
void frmMain::mnuToolsPix_Click() {
    picView_.Open(Image2, capture_.SaveFormatChosen() == SaveFormat::Png,
                  CapturesFolderOf(txtPix.Text()));
}
void frmMain::mnuHelpContents_Click() { help_.Open(Image2); }
void frmMain::mnuHelpAbout_Click() { about_.Open(Image2); }
void frmMain::mnuViewBrowser_Click() { RunWebsiteCommand(hwnd()); }
void frmMain::mnuOptionsHotkey_Click() { hotkeyWindow_.Open(Image2, capture_.CaptureKey()); }
void frmMain::mnuOptionsFolder_Click() { capture_.OpenCapturesFolder(); }

void frmMain::mnuOptionsSound_Click() {
    const bool on = !capture_.Cue().SoundOn();
    if (const unsigned long error = capture_.Cue().SetSoundOn(on)) {
        ShowError(hwnd(), L"The sound setting holds for now, but could not be saved for the next "
                          L"start.", error);
    }
    ::CheckMenuItem(::GetMenu(hwnd()), kMnuOptionsSound,
                    MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace glint
