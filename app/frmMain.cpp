#include "app/frmMain.h"

#include <vector>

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
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/resource_pictures.h"
#include "platform/settings_store.h"
#include "resources/resource_ids.h"
#include "viewer/frmPicView.h"

namespace glint {

namespace {

using frmMain_design::kControls;

constexpr SettingsPlace kSettings{kApplicationTitle, kSettingsSection};

using Row = MenuRow<frmMain, MenuId>;

// No two rows of a table name one command.
template <std::size_t N>
constexpr bool IdsAreUnique(const Row (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (rows[i].handler && rows[j].handler && rows[i].id == rows[j].id) return false;
        }
    }
    return true;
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
    for (const Row& row : MenuRows()) {
        if (row.handler) OnMenu(row.id, [this, handler = row.handler] { (this->*handler)(); });
    }
}

// The menu bar as it reads: each menu, then its items in order, the Options
// menu in groups parted by separators.
std::span<const MenuRow<frmMain, MenuId>> frmMain::MenuRows() {
    using enum MenuKind;
    // clang-format off
    static constexpr Row kRows[] = {
    //   kind       caption                              id                      handler
        {Menu,      L"&View"},
        {Item,      L"Picture Viewer",                   kMnuToolsPix,           &frmMain::mnuToolsPix_Click},
        {Separator},
        {Item,      L"E&xit\tCtrl+Q",                    kMnuToolExit,           &frmMain::mnuToolExit_Click},
        {Menu,      L"&Options"},
        {Radio,     L"Capture the &Top-Left 640 x 480",  kMnuOptionsTopLeft,     &frmMain::mnuOptionsTopLeft_Click},
        {Radio,     L"Capture the &Game Window",         kMnuOptionsGameWindow,  &frmMain::mnuOptionsGameWindow_Click},
        {Separator},
        {Radio,     L"Save as &BMP",                     kMnuOptionsSaveBmp,     &frmMain::mnuOptionsSaveBmp_Click},
        {Radio,     L"Save as &PNG",                     kMnuOptionsSavePng,     &frmMain::mnuOptionsSavePng_Click},
        {Separator},
        {Item,      L"Capture &Hotkey...",               kMnuOptionsHotkey,      &frmMain::mnuOptionsHotkey_Click},
        {Check,     L"&Sound on Hotkey Captures",        kMnuOptionsSound,       &frmMain::mnuOptionsSound_Click},
        {Separator},
        {Item,      L"&Open Captures Folder",            kMnuOptionsFolder,      &frmMain::mnuOptionsFolder_Click},
        {Menu,      L"&Help"},
        {Item,      L"&Contents",                        kMnuHelpContents,       &frmMain::mnuHelpContents_Click},
        {Item,      L"The &Bramblegate Website",         kMnuViewBrowser,        &frmMain::mnuViewBrowser_Click},
        {Separator},
        {Item,      L"&About Zenzen...",                 kMnuHelpAbout,          &frmMain::mnuHelpAbout_Click},
    };
    // clang-format on
    static_assert(IdsAreUnique(kRows), "two menu items share a command");
    return kRows;
}

// The secondary windows are closed by now; their slots let go of them.
frmMain::~frmMain() = default;

bool frmMain::Create() {
    ACCEL exit{FCONTROL | FVIRTKEY, 'Q', kMnuToolExit};
    SetAccelerators(unique_haccel(::CreateAcceleratorTableW(&exit, 1)));
    std::vector<MenuRowLook> looks;
    for (const Row& row : MenuRows()) looks.push_back({row.kind, row.caption, row.id});
    const bool soundOn = capture_.Cue().SoundOn();
    return Form::Create(
        BuildMenuBar(looks, [soundOn](UINT id) { return id == kMnuOptionsSound && soundOn; }));
}

void frmMain::Form_Load() {
    Image2.SetPicture(LoadGifResource(IDR_TILE_GIF));
    txtPix.SetText(ReadSetting(kSettings, kKeyLastCaption, kDefaultCaption));
    lblSaveType.SetCaption(
        ReadSetting(kSettings, kKeyLastSaveType, kDefaultSaveType));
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

void frmMain::mnuToolExit_Click() {
    const unsigned long captionError =
        WriteSetting(kSettings, kKeyLastCaption, txtPix.Text());
    const unsigned long saveTypeError =
        WriteSetting(kSettings, kKeyLastSaveType, lblSaveType.Caption());
    if (captionError || saveTypeError) {
        ShowError(hwnd(), NotStoredText(L"The file-name prefix and save type"),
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
        WriteSetting(kSettings, kGeometryKeys[i], GeometryText(values[i]));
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
        ShowError(hwnd(), NotStoredText(L"The sound setting", L"holds for now"), error);
    }
    ::CheckMenuItem(::GetMenu(hwnd()), kMnuOptionsSound,
                    MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace glint
