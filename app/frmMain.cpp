/*
 * Runs the main window: it builds the menus from tables, ties each row's handler to its command,
 * and turns clicks, hotkey presses and icon events into calls on `capture_` and
 * `notificationArea_`. Create makes the window and its menu bar, Form_Load reads the stored
 * settings and shows them, and Start does the first showing with the object that Form_Load made. A
 * message is offered to the notification area first, then as a rule to `capture_`, then to the
 * base form. An ordinary close and the end of the session both lead to Unload, which does its work
 * once.
 */
#include "app/frmMain.h"

#include <vector>

#include "app/frmMain_design.h"
#include "app/menu_ids.h"
#include "app/notification_tip.h"
#include "app/settings_keys.h"
#include "app/start_switches.h"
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
#include "platform/system_library.h"
#include "resources/resource_ids.h"
#include "viewer/frmPicView.h"

namespace glint {

namespace {

using frmMain_design::kControls;

constexpr SettingsPlace kSettings{kApplicationTitle, kSettingsSection};
// Where the system keeps what it starts with Windows for this user.
constexpr SettingsPlace kRunKey{kRunKeyPlace, kRunKeySection};

using Row = MenuRow<frmMain, MenuId>;

// No two rows of a table name one command.
template <std::size_t N>
constexpr bool IdsAreUnique(const Row (&rows)[N]) {
    // Compares each pair of rows once, at compile time through static_assert. Rows without a
    // handler are passed over, so separators, menu titles and the icon menu's borrowed commands do
    // not count as duplicates.
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (rows[i].handler && rows[j].handler && rows[i].id == rows[j].id) return false;
        }
    }
    return true;
}

// The value the start with Windows is kept in: its command line.
std::wstring StartWithWindowsValue() { return ReadSetting(kRunKey, kRunValueName, L""); }

// The full path of Glint.exe, however long.
std::wstring ProgramPath() {
    // GetModuleFileNameW fills the whole buffer when the path is cut short, so a length below the
    // buffer's size is the sign of a complete path. The buffer doubles from 260 through 520, 1040
    // and so on up to 33280; a path that does not fit even there gives an empty string, as a
    // failed call does.
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

std::wstring CurrentFolder() {
    // The first call returns the room needed with the closing null, the second the length without
    // it: for C:\Shots that is 9, then 8. If the folder changed to a longer one between the calls,
    // the second result is not below `size` and the answer is empty.
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring folder(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size) return {};
    folder.resize(length);
    return folder;
}

}  // namespace

// `capture_` is built from four of the bound controls, so it must stay declared after them in the
// class: members are initialised in the order of declaration, not in the order of this list.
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
    // Both tables feed the same commands. A row without a handler is skipped here, so a command
    // the icon's menu borrows, such as kMnuToolExit, needs its handler in the menu bar's table, or
    // choosing it would reach nothing.
    for (const auto rows : {MenuRows(), IconMenuRows()}) {
        for (const Row& row : rows) {
            if (row.handler) OnMenu(row.id, [this, handler = row.handler] { (this->*handler)(); });
        }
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
        {Separator},
        {Check,     L"Show in the &Notification Area",   kMnuOptionsNotificationArea, &frmMain::mnuOptionsNotificationArea_Click},
        {Check,     L"Start with &Windows",              kMnuOptionsStartWithWindows, &frmMain::mnuOptionsStartWithWindows_Click},
        {Menu,      L"&Help"},
        {Item,      L"&Contents",                        kMnuHelpContents,       &frmMain::mnuHelpContents_Click},
        {Item,      L"The &Bramblegate Website",         kMnuViewBrowser,        &frmMain::mnuViewBrowser_Click},
        {Separator},
        {Item,      L"&About Zenzen...",                 kMnuHelpAbout,          &frmMain::mnuHelpAbout_Click},
    };
    // clang-format on
    static_assert(IdsAreUnique(kRows), "two menu items share a command");
    // The table is static, so the span and the captions in it stay valid after the return.
    return kRows;
}

// The icon's menu: the same commands as the menu bar's, and the window shown
// or hidden (only the one that applies is shown).
std::span<const MenuRow<frmMain, MenuId>> frmMain::IconMenuRows() {
    using enum MenuKind;
    // clang-format off
    static constexpr Row kRows[] = {
    //   kind       caption                              id                      handler
        {Item,      L"&Capture",                         kMnuIconCapture,        &frmMain::Command2_Click},
        {Item,      L"Picture &Viewer",                  kMnuToolsPix},
        {Item,      L"&Open Captures Folder",            kMnuOptionsFolder},
        {Separator},
        {Item,      L"&Show Window",                     kMnuIconShow,           &frmMain::mnuIconShow_Click},
        {Item,      L"&Hide Window",                     kMnuIconHide,           &frmMain::mnuIconHide_Click},
        {Separator},
        {Item,      L"E&xit",                            kMnuToolExit},
    };
    // clang-format on
    static_assert(IdsAreUnique(kRows), "two menu items share a command");
    return kRows;
}

// The secondary windows are closed by now; their slots let go of them.
frmMain::~frmMain() = default;

bool frmMain::Create() {
    // The key carries Exit's command id; the Ctrl+Q in the menu caption is only text and would do
    // nothing by itself.
    ACCEL exit{FCONTROL | FVIRTKEY, 'Q', kMnuToolExit};
    SetAccelerators(unique_haccel(::CreateAcceleratorTableW(&exit, 1)));
    std::vector<MenuRowLook> looks;
    for (const Row& row : MenuRows()) looks.push_back({row.kind, row.caption, row.id});
    // The sound mark is the one mark settled while the menu is built. The radio marks and the two
    // place marks are set from Form_Load, once their settings are read.
    const bool soundOn = capture_.Cue().SoundOn();
    return Form::Create(
        BuildMenuBar(looks, [soundOn](UINT id) { return id == kMnuOptionsSound && soundOn; }));
}

void frmMain::Form_Load() {
    Image2.SetPicture(LoadGifResource(IDR_TILE_GIF));
    txtPix.SetText(ReadSetting(kSettings, kKeyLastCaption, kDefaultCaption));
    lblSaveType.SetCaption(ReadSetting(kSettings, kKeyLastSaveType, kDefaultSaveType));
    // Each Read call has to come before its Show call, because the Show methods mark what
    // `capture_` holds at that moment.
    capture_.ReadCaptureArea();
    ShowCaptureArea();
    capture_.ReadSaveFormat();
    ShowSaveFormat();
    capture_.CaptureKey().Register();
    // This needs the window's handle, so it cannot be made in the constructor. Its setting is read
    // before ShowPlaceChecks, which asks it whether the icon is wanted.
    notificationArea_ = std::make_unique<NotificationArea>(*this);
    notificationArea_->ReadSetting();
    UpdateIconTip();
    ShowPlaceChecks();
}

void frmMain::Start(bool hidden, const std::wstring& problem, const std::wstring& awaitedFolder) {
    awaitedFolder_ = awaitedFolder;
    notificationArea_->Start(hidden && problem.empty());
    // A hidden start turns the icon on for this run even where the stored setting is off, so the
    // marks set in Form_Load may no longer be right.
    ShowPlaceChecks();
    if (!problem.empty()) ShowError(hwnd(), problem, 0);
}

void frmMain::Form_Paint() { TileBackdrop(*this, Image2, backdrop_); }

bool frmMain::CapturesFolderEntered() {
    // This does more than answer: it tries to enter the folder again at each capture request, so a
    // folder that turns up later is used without a restart. Success clears the name, and later
    // calls then return true without touching the current folder. The folder is a property of the
    // whole process.
    if (awaitedFolder_.empty()) return true;
    if (!::SetCurrentDirectoryW(awaitedFolder_.c_str())) return false;
    awaitedFolder_.clear();
    return true;
}

void frmMain::Command2_Click() {
    // Capture in the icon's menu runs this too. A refusal is told in a message box here, while the
    // hotkey's path in HandleMessage only sounds a warning.
    if (!CapturesFolderEntered()) {
        ShowError(hwnd(),
                  L"Nothing is captured until the folder the captures are to go to, " +
                      awaitedFolder_ + L", is there.",
                  ERROR_PATH_NOT_FOUND);
        return;
    }
    capture_.Press(CaptureCommand::Start::Button);
    // The tooltip is made from the last saved capture and the messages held, both of which a press
    // may change.
    UpdateIconTip();
}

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
    // The mark is taken from what `capture_` holds, not from the item clicked. CheckMenuRadioItem
    // clears the whole range of ids it is given, so 301 and 302 must stay neighbours, with no
    // other command between them.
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
    // BMP is marked for any format that is not PNG. As with the capture area, the two ids, 303 and
    // 304, form a range and must stay side by side.
    const UINT chosen =
        capture_.SaveFormatChosen() == SaveFormat::Png ? kMnuOptionsSavePng : kMnuOptionsSaveBmp;
    ::CheckMenuRadioItem(::GetMenu(hwnd()), kMnuOptionsSaveBmp, kMnuOptionsSavePng, chosen,
                         MF_BYCOMMAND);
}

void frmMain::mnuToolExit_Click() {
    // The prefix and save type are stored on this route before Close is called; Unload itself
    // writes the geometry, not these two.
    const unsigned long captionError = WriteSetting(kSettings, kKeyLastCaption, txtPix.Text());
    const unsigned long saveTypeError =
        WriteSetting(kSettings, kKeyLastSaveType, lblSaveType.Caption());
    // A failed write is told but does not stop the exit. When both fail, the one message covers
    // both and carries the caption's error.
    if (captionError || saveTypeError) {
        ShowError(hwnd(), NotStoredText(L"The file-name prefix and save type"),
                  captionError ? captionError : saveTypeError);
    }
    Close();
}

void frmMain::Form_Unload(bool& cancel) {
    // The end of the session may have run Unload already; there is then nothing to wait for, and
    // the close goes ahead.
    if (unloaded_) return;
    // A close that comes while a capture runs (Exit right after a burst of
    // presses) waits for it: every press taken is captured first.
    if (capture_.Busy()) {
        // The window must outlive the captures under way, so this close is refused and `capture_`
        // is told that one is wanted.
        cancel = true;
        capture_.CloseWhenDone();
        return;
    }
    Unload();
}

void frmMain::Unload() {
    if (unloaded_) return;
    // Set before the work starts, so that a second call arriving while the saves finish or the
    // other windows close returns at once.
    unloaded_ = true;
    // Nothing handed to the save thread is lost at exit.
    capture_.FinishSaves();
    capture_.CaptureKey().Unregister();
    if (notificationArea_) notificationArea_->Remove();
    for (Form* window : Application::Get().OpenWindows().ClosingOrder()) {
        // This window is left out, since closing it from here would lead back into its own closing
        // sequence.
        if (window != this) window->Close();
    }
    // A minimised window has no useful place to record, so the geometry stored earlier is kept.
    if (IsMinimised()) return;
    WriteGeometry();
}

void frmMain::WriteGeometry() {
    // The values are paired with kGeometryKeys by index, so both must keep the same order, and a
    // key added there needs a value added here, or the loop would read past this array.
    const float values[] = {static_cast<float>(Left()), static_cast<float>(Top()),
                            static_cast<float>(Width()), static_cast<float>(Height())};
    for (std::size_t i = 0; i < kGeometryKeys.size(); ++i) {
        WriteSetting(kSettings, kGeometryKeys[i], GeometryText(values[i]));
    }
}

LRESULT frmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    NotifyIcon::Action action = NotifyIcon::Action::None;
    // The pointer is null for the messages that arrive while the window is still being created,
    // before Form_Load has run.
    if (notificationArea_ && notificationArea_->HandleMessage(message, wParam, lParam, action)) {
        if (action == NotifyIcon::Action::Select) notificationArea_->ToggleWindow();
        if (action == NotifyIcon::Action::Menu) ShowIconMenu();
        // Showing the marks again also picks up a start value that was changed outside the
        // program.
        ShowPlaceChecks();
        return 0;
    }
    switch (message) {
        case WM_QUERYENDSESSION:
            // Agreeing closes nothing yet, because the session's end can still be called off.
            // WM_ENDSESSION brings the outcome: Unload runs when its wParam is not zero, and
            // otherwise the program carries on.
            return TRUE;
        case WM_HOTKEY:
            // With the game in front nothing may take the keyboard from it:
            // the press is refused with the system's warning sound only.
            if (!CapturesFolderEntered()) {
                ::MessageBeep(MB_ICONWARNING);
                return 0;
            }
            // The test is whether there is an answer at all, so a result of 0 still counts as
            // handled and does not fall through to the base form.
            if (const auto handled = capture_.HandleMessage(message, wParam, lParam)) {
                UpdateIconTip();
                return *handled;
            }
            return Form::HandleMessage(message, wParam, lParam);
        case WM_ENDSESSION:
            // The session is ending and this process with it: the closing
            // sequence runs now, as the close box would run it, saves and
            // all, whatever is under way.
            if (wParam) Unload();
            return 0;
        default:
            // Messages other than the hotkey go to `capture_` without the folder check, so work
            // already begun is not held up by a missing folder.
            if (const auto handled = capture_.HandleMessage(message, wParam, lParam)) {
                UpdateIconTip();
                return *handled;
            }
            return Form::HandleMessage(message, wParam, lParam);
    }
}

// Each secondary window is handed the tile it paints its backdrop from; the
// viewer lists the folder the captures go to now, and the .png files too
// while captures are saved as PNG.
void frmMain::mnuToolsPix_Click() {
    // The prefix is read from the text box at the click, so an edit counts before it has been
    // stored.
    picView_.Open(Image2, capture_.SaveFormatChosen() == SaveFormat::Png,
                  CapturesFolderOf(txtPix.Text()));
}
void frmMain::mnuHelpContents_Click() { help_.Open(Image2); }
void frmMain::mnuHelpAbout_Click() { about_.Open(Image2); }
void frmMain::mnuViewBrowser_Click() { RunWebsiteCommand(hwnd()); }
void frmMain::mnuOptionsHotkey_Click() { hotkeyWindow_.Open(Image2, capture_.CaptureKey()); }
void frmMain::mnuOptionsFolder_Click() { capture_.OpenCapturesFolder(); }

void frmMain::mnuOptionsSound_Click() {
    // The choice is turned round from the state in use, not from the menu's mark. The mark follows
    // `on` even when the store fails, in keeping with the message that the setting holds for now.
    const bool on = !capture_.Cue().SoundOn();
    if (const unsigned long error = capture_.Cue().SetSoundOn(on)) {
        ShowError(hwnd(), NotStoredText(L"The sound setting", L"holds for now"), error);
    }
    ::CheckMenuItem(::GetMenu(hwnd()), kMnuOptionsSound,
                    MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void frmMain::mnuOptionsNotificationArea_Click() {
    const bool on = !notificationArea_->Wanted();
    if (const unsigned long error = notificationArea_->Choose(on)) {
        ShowError(hwnd(), NotStoredText(L"The notification area setting", L"holds for now"), error);
    }
    // The mark shows whether the icon is wanted, which can be true while the shell has refused to
    // take it.
    ShowPlaceChecks();
}

void frmMain::mnuOptionsStartWithWindows_Click() {
    // The stored command line is itself the setting: no separate flag is kept, and an empty value
    // means off.
    const bool on = StartWithWindowsValue().empty();
    unsigned long error = 0;
    if (on) {
        // The captures of a start with Windows go where they go now: Windows
        // starts the program in its own folder.
        const std::wstring program = ProgramPath();
        const std::wstring folder = CurrentFolder();
        // Both helpers return an empty string on failure. Nothing is written then, rather than a
        // command line without its program or its folder.
        error = program.empty() || folder.empty()
                    ? ERROR_PATH_NOT_FOUND
                    : WriteSetting(kRunKey, kRunValueName, StartCommandLine(program, folder));
    } else {
        error = DeleteSetting(kRunKey, kRunValueName);
    }
    if (error) {
        ShowError(hwnd(),
                  on ? L"The program could not be set to start with Windows."
                     : L"The start with Windows could not be turned off.",
                  error);
    }
    // The mark is read back from the stored value, so after a failure it shows what is really
    // there.
    ShowPlaceChecks();
}

void frmMain::ShowPlaceChecks() {
    HMENU menu = ::GetMenu(hwnd());
    const bool area = notificationArea_ && notificationArea_->Wanted();
    ::CheckMenuItem(menu, kMnuOptionsNotificationArea,
                    MF_BYCOMMAND | (area ? MF_CHECKED : MF_UNCHECKED));
    ::CheckMenuItem(menu, kMnuOptionsStartWithWindows,
                    MF_BYCOMMAND | (StartWithWindowsValue().empty() ? MF_UNCHECKED : MF_CHECKED));
}

void frmMain::mnuIconShow_Click() { notificationArea_->ShowWindow(); }
void frmMain::mnuIconHide_Click() { notificationArea_->HideWindow(); }

void frmMain::ShowIconMenu() {
    std::vector<MenuRowLook> looks;
    for (const Row& row : IconMenuRows()) looks.push_back({row.kind, row.caption, row.id});
    // The filter drops one row: with the window hidden, Hide Window is left out and Show Window
    // stays; with it visible, the reverse.
    const bool hidden = notificationArea_->WindowHidden();
    unique_hmenu menu = BuildPopupMenu(
        looks, [hidden](UINT id) { return id != (hidden ? kMnuIconHide : kMnuIconShow); });
    if (!menu) return;
    // The chosen item reaches this window as an ordinary command, so it runs the handler set in
    // the constructor. The empty message posted after the menu closes is the usual companion to
    // SetForegroundWindow here; without it the next opening of the menu may close at once.
    POINT at{};
    ::GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only while one of the
    // program's windows is in front, the hidden one too.
    ::SetForegroundWindow(hwnd());
    ::TrackPopupMenuEx(menu.get(), TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, hwnd(), nullptr);
    ::PostMessageW(hwnd(), WM_NULL, 0, 0);
}

void frmMain::UpdateIconTip() {
    // Messages that `capture_` takes before Form_Load has made the object come through here too.
    if (!notificationArea_) return;
    notificationArea_->SetTip(
        NotificationTipText(kApplicationTitle, capture_.LastSaved(), capture_.MessagesHeld()));
}

}  // namespace glint
