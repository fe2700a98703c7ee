// The program's icon in the notification area and the start with Windows.
// The suite whose name holds "Taskbar" needs Wine's desktop with its shell
// (scripts/e2e with GLINT_SHELL=1); the other needs a desktop without one.
#include <windows.h>

// After windows.h, whose types it uses.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "glint_process.h"
#include "platform/handles.h"

namespace e2e {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Glint";
constexpr UINT kIconId = 1;

// The shell's taskbar on the screen, with its notification area.
HWND Taskbar() {
    HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    return tray && ::IsWindowVisible(tray) ? tray : nullptr;
}

NOTIFYICONDATAW IconOf(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kIconId;
    return data;
}

// Whether the notification area holds the window's icon: the shell changes
// only an icon it has (here, nothing of it).
bool IconShown(HWND window) {
    NOTIFYICONDATAW data = IconOf(window);
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Where the program's icon is: the notification area's first place, at the
// right end of the taskbar (the program's is the only icon there).
POINT IconPoint() {
    RECT tray{};
    ::GetWindowRect(Taskbar(), &tray);
    const int width = ::GetSystemMetrics(SM_CXSMICON) + 4;
    const int height = ::GetSystemMetrics(SM_CYSMICON) + 4;
    return POINT{tray.right - width / 2, tray.top + height / 2};
}

std::optional<std::wstring> RunValue() {
    wchar_t text[2048] = {};
    DWORD bytes = sizeof text - sizeof text[0];
    DWORD type = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_ANY, &type, text, &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    return std::wstring(text);
}

void DeleteRunValue() {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return;
    const glint::unique_hkey run(raw);
    ::RegDeleteValueW(run.get(), kRunValue);
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool FileThere(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits until the program has handled what was posted to it so far, its
// window hidden (Glint::Settled waits for it on the screen): a marker posted
// to its prefix box comes back, twice, after whatever was posted before.
bool HandledSoFar(HWND main) {
    const HWND box = ::FindWindowExW(main, nullptr, L"Edit", nullptr);
    if (!box) return false;
    bool done = true;
    for (const LPARAM marker : {0x7ffffff4, 0x7ffffff5}) {
        ::PostMessageW(box, EM_SETLIMITTEXT, static_cast<WPARAM>(marker), 0);
        done = done && WaitFor([&] { return ::SendMessageW(box, EM_GETLIMITTEXT, 0, 0) == marker; });
    }
    ::SendMessageW(box, EM_SETLIMITTEXT, 0, 0);  // no limit, as the program has it
    return done;
}

// A Glint.exe started as the system starts a command line, in a folder of
// the test's choice, whose window may stay hidden; ended when the object
// goes unless handed on to a Glint once its window shows.
class StartedProgram {
public:
    StartedProgram(const std::wstring& commandLine, const std::wstring& folder) {
        std::wstring line = commandLine;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ::SetLastError(0xdeadbeef);
        if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.c_str(), &startup, &info)) {
            problem_ = "CreateProcess of " + Narrow(commandLine) + " failed: " +
                       ErrorText(::GetLastError());
            return;
        }
        ::CloseHandle(info.hThread);
        process_ = info.hProcess;
        pid_ = info.dwProcessId;
    }
    ~StartedProgram() {
        if (!process_) return;
        ::TerminateProcess(process_, 1);
        ::WaitForSingleObject(process_, 5000);
        ::CloseHandle(process_);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    const std::string& problem() const { return problem_; }
    // The main window, shown or not; null when none came within 10 s.
    HWND WaitForMain() const {
        HWND found = nullptr;
        WaitFor([&] {
            Search search{pid_, nullptr};
            ::EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
            found = search.found;
            return found != nullptr || Ended();
        });
        return found;
    }
    bool Ended() const { return !process_ || ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }
    bool WaitForEnd() const { return process_ && ::WaitForSingleObject(process_, 10000) == WAIT_OBJECT_0; }
    DWORD ExitCode() const {
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(process_, &code);
        return code;
    }
    // The process, from now on the Glint's to end.
    Glint::Process HandOn() {
        const Glint::Process handed{process_, pid_};
        process_ = nullptr;
        return handed;
    }

private:
    struct Search {
        DWORD pid;
        HWND found;
    };
    static BOOL CALLBACK Match(HWND hwnd, LPARAM param) {
        auto& search = *reinterpret_cast<Search*>(param);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        wchar_t name[32] = {};
        ::GetClassNameW(hwnd, name, 32);
        if (pid != search.pid || std::wstring(name) != L"frmMain") return TRUE;
        search.found = hwnd;
        return FALSE;
    }
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    std::string problem_;
};

class NotificationAreaTaskbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Taskbar()) {
            GTEST_SKIP() << "no taskbar on this desktop: the notification area is tested on Wine's "
                            "desktop with its shell (scripts/e2e with GLINT_SHELL=1)";
        }
        settings::Clear();
        DeleteRunValue();
    }
    void TearDown() override {
        if (glint_) {
            EXPECT_TRUE(glint_->Close()) << "the program did not end";
        }
        glint_.reset();
        DeleteRunValue();
        settings::Clear();
    }

    void StartWithIcon() {
        settings::Write(L"NotificationArea", L"On");
        glint_ = std::make_unique<Glint>(directory_.path());
        ASSERT_TRUE(glint_->Started()) << glint_->StartProblem();
        ASSERT_TRUE(WaitFor([&] { return IconShown(glint_->main()); })) << "no icon came";
    }

    // The icon's menu opened by a right click, and an item chosen by its key.
    ::testing::AssertionResult ChooseFromIcon(WORD key) {
        if (!RightClickWithPointer(IconPoint())) {
            return ::testing::AssertionFailure() << "the pointer did not click the icon";
        }
        if (!WaitFor([&] { return glint_->TopWindow(L"#32768") != nullptr; })) {
            return ::testing::AssertionFailure() << "the icon's menu did not open";
        }
        if (!PressKeys({key})) return ::testing::AssertionFailure() << "the key was not pressed";
        if (!WaitFor([&] { return glint_->TopWindow(L"#32768") == nullptr; })) {
            return ::testing::AssertionFailure() << "the icon's menu stayed open";
        }
        return ::testing::AssertionSuccess();
    }

    // With the window hidden, Wine's desktop gives the keyboard to its own
    // taskbar, not to the menu: the item is chosen by the pointer, at its row
    // among the items shown (Capture, Picture Viewer, Open Captures Folder,
    // a line, Show or Hide Window, a line, Exit).
    ::testing::AssertionResult ClickFromIcon(int row) {
        if (!RightClickWithPointer(IconPoint())) {
            return ::testing::AssertionFailure() << "the pointer did not click the icon";
        }
        HWND menu = nullptr;
        if (!WaitFor([&] { return (menu = glint_->TopWindow(L"#32768")) != nullptr; })) {
            return ::testing::AssertionFailure() << "the icon's menu did not open";
        }
        RECT rect{};
        ::GetWindowRect(menu, &rect);
        // The rows' middles at 96 dpi, in a menu 109 pixels high: items of 17
        // pixels, lines of 9, a frame of 3.
        static constexpr int kMiddles[] = {11, 28, 45, 71, 97};
        const int y = rect.top + kMiddles[row] * (rect.bottom - rect.top) / 109;
        if (!ClickWithPointer(POINT{rect.left + 30, y})) {
            return ::testing::AssertionFailure() << "the pointer did not click the item";
        }
        if (!WaitFor([&] { return glint_->TopWindow(L"#32768") == nullptr; })) {
            return ::testing::AssertionFailure() << "the icon's menu stayed open";
        }
        return ::testing::AssertionSuccess();
    }

    bool Hidden() const { return !::IsWindowVisible(glint_->main()); }
    bool ShownInFront() const {
        return ::IsWindowVisible(glint_->main()) && !::IsIconic(glint_->main()) &&
               ::GetForegroundWindow() == glint_->main();
    }

    TempDirectory directory_;
    std::unique_ptr<Glint> glint_;
};

TEST_F(NotificationAreaTaskbarTest, TheOptionPutsTheIconThereAndEveryEndTakesItAway) {
    glint_ = std::make_unique<Glint>(directory_.path());
    ASSERT_TRUE(glint_->Started()) << glint_->StartProblem();
    EXPECT_FALSE(IconShown(glint_->main())) << "no icon by default";

    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'N'));
    EXPECT_TRUE(WaitFor([&] { return IconShown(glint_->main()); }));
    EXPECT_TRUE(WaitFor([] { return settings::Read(L"NotificationArea") == L"On"; }));
    EXPECT_TRUE(::IsWindowVisible(glint_->main())) << "the window stays where it is";

    // The shell restarts: its icons are gone until it says it is back.
    NOTIFYICONDATAW data = IconOf(glint_->main());
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_FALSE(IconShown(glint_->main()));
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(glint_->main(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0,
                          SMTO_ABORTIFHUNG, 5000, &ignored);
    EXPECT_TRUE(WaitFor([&] { return IconShown(glint_->main()); })) << "the icon came back";

    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'N'));
    EXPECT_TRUE(WaitFor([&] { return !IconShown(glint_->main()); })) << "unticked, it goes";
    EXPECT_TRUE(WaitFor([] { return settings::Read(L"NotificationArea") == L"Off"; }));

    // The close box ends the program as always, and the icon goes with it:
    // asked at once, before the shell would notice the window has gone.
    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'N'));
    ASSERT_TRUE(WaitFor([&] { return IconShown(glint_->main()); }));
    const HWND closed = glint_->main();
    ASSERT_TRUE(glint_->Close());
    EXPECT_FALSE(IconShown(closed)) << "the close box left the icon";

    // Started again, the setting brings the icon; the icon's Exit ends the
    // program as the menu's Exit does, the settings written.
    StartWithIcon();
    ASSERT_TRUE(WaitFor([&] { return IconShown(glint_->main()); }));
    const HWND exited = glint_->main();
    ASSERT_TRUE(ChooseFromIcon('X'));
    ASSERT_TRUE(glint_->WaitForExit()) << "the icon's Exit did not end the program";
    EXPECT_FALSE(IconShown(exited)) << "Exit left the icon";
    EXPECT_EQ(settings::Read(L"LastCaption"), L"ZenthaPix");
    EXPECT_EQ(settings::Read(L"LastSaveType"), L"Incremental");
}

TEST_F(NotificationAreaTaskbarTest, TheIconsClickAndMenuEachDoTheirJob) {
    StartWithIcon();
    ASSERT_TRUE(glint_->Activate());
    ASSERT_TRUE(ClickWithPointer(IconPoint()));
    EXPECT_TRUE(WaitFor([&] { return Hidden(); })) << "a click hides the window in front";
    ASSERT_TRUE(ClickWithPointer(IconPoint()));
    EXPECT_TRUE(WaitFor([&] { return ShownInFront(); })) << "and shows it again, in front";

    ASSERT_TRUE(ChooseFromIcon('V'));
    const HWND viewer = glint_->WaitForTopWindow(L"frmPicView");
    EXPECT_NE(viewer, nullptr) << "Picture Viewer opened nothing";
    if (viewer) {
        ::PostMessageW(viewer, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(viewer); }));
    }

    // The file manager comes up on the captures folder, titled with its name.
    ASSERT_TRUE(ChooseFromIcon('O'));
    const std::wstring folder = directory_.path().substr(directory_.path().rfind(L'\\') + 1);
    HWND manager = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        manager = nullptr;
        for (HWND w = ::GetTopWindow(nullptr); w && !manager; w = ::GetWindow(w, GW_HWNDNEXT)) {
            if (::IsWindowVisible(w) && SameText(WindowText(w), folder)) manager = w;
        }
        return manager != nullptr;
    }, 20s)) << "no window titled " << Narrow(folder);
    if (manager) {
        ::PostMessageW(manager, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(manager); }));
    }

    ASSERT_TRUE(ChooseFromIcon('H'));
    EXPECT_TRUE(WaitFor([&] { return Hidden(); })) << "Hide Window";
    ASSERT_TRUE(ClickFromIcon(0));
    EXPECT_TRUE(WaitFor([&] { return FileThere(directory_.File(L"ZenthaPix0.bmp")); }))
        << "Capture saved nothing";
    ASSERT_TRUE(HandledSoFar(glint_->main()));
    EXPECT_TRUE(Hidden()) << "a capture from the icon leaves the window hidden";
    EXPECT_EQ(glint_->FindDialog(), nullptr);
    ASSERT_TRUE(ClickFromIcon(3));
    EXPECT_TRUE(WaitFor([&] { return ShownInFront(); })) << "Show Window";
}

TEST_F(NotificationAreaTaskbarTest, HotkeyCapturesWithTheWindowHiddenAndAFailureWaitsForIt) {
    StartWithIcon();
    ASSERT_TRUE(ChooseFromIcon('H'));
    ASSERT_TRUE(WaitFor([&] { return Hidden(); }));
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    EXPECT_TRUE(WaitFor([&] { return FileThere(directory_.File(L"ZenthaPix0.bmp")); }))
        << "the hotkey saved nothing";
    ASSERT_TRUE(HandledSoFar(glint_->main()));
    EXPECT_TRUE(Hidden());

    // A capture that cannot be saved: the prefix names a folder that is not there.
    // (The box is found hidden, as the window is.)
    ::SendMessageW(::FindWindowExW(glint_->main(), nullptr, L"Edit", nullptr), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(L"nowhere\\Zen"));
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    // The icon's tooltip says so, where the pointer rests on it.
    const POINT icon = IconPoint();
    std::wstring tip;
    const auto tipSaysWaiting = [&] {
        for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            wchar_t name[32] = {};
            ::GetClassNameW(w, name, 32);
            if (::IsWindowVisible(w) && std::wstring(name) == L"tooltips_class32") {
                tip = WindowText(w);
                if (tip.find(L"A message is waiting") != std::wstring::npos) return true;
            }
        }
        return false;
    };
    // The pointer comes to rest on the icon, from aside, until the tip shows.
    bool waiting = false;
    for (int attempt = 0; attempt < 3 && !waiting; ++attempt) {
        MovePointerTo(POINT{icon.x - 30, icon.y});
        MovePointerTo(icon);
        waiting = WaitFor(tipSaysWaiting, 5s);
    }
    EXPECT_TRUE(waiting) << "the tooltip read \"" << Narrow(tip) << "\"";
    EXPECT_TRUE(Hidden()) << "the failure brought the window";
    EXPECT_EQ(glint_->FindDialog(), nullptr) << "the failure was told with the window hidden";
    EXPECT_NE(tip.find(L"The Bramblegate Screenshot Utility"), std::wstring::npos);
    EXPECT_NE(tip.find(L"ZenthaPix0.bmp"), std::wstring::npos) << "the last capture's name";

    // Shown, the window tells it.
    ASSERT_TRUE(ClickWithPointer(icon));
    const HWND dialog = glint_->WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "the held message was not told";
    EXPECT_NE(Glint::DialogText(dialog).find(L"nowhere"), std::wstring::npos)
        << Narrow(Glint::DialogText(dialog));
    EXPECT_TRUE(Glint::Dismiss(dialog));
}

TEST_F(NotificationAreaTaskbarTest, ASecondStartShowsTheHiddenCopyAndEnds) {
    StartWithIcon();
    ASSERT_TRUE(ChooseFromIcon('H'));
    ASSERT_TRUE(WaitFor([&] { return Hidden(); }));
    const std::wstring program = ProgramDirectory() + L"\\Glint.exe";
    {
        StartedProgram second(L"\"" + program + L"\"", directory_.path());
        ASSERT_EQ(second.problem(), "");
        EXPECT_TRUE(second.WaitForEnd()) << "the second start kept running";
        EXPECT_EQ(second.ExitCode(), 0u);
        EXPECT_TRUE(WaitFor([&] { return ShownInFront(); })) << "the hidden copy did not show";
    }
    // With the first copy's window on the screen, a second copy runs beside it.
    Glint beside(directory_.path());
    EXPECT_TRUE(beside.Started()) << beside.StartProblem();
    EXPECT_NE(beside.main(), glint_->main());
    EXPECT_TRUE(beside.Close());
}

TEST_F(NotificationAreaTaskbarTest, StartWithWindowsStartsHiddenAndSavesInTheFolderItNames) {
    glint_ = std::make_unique<Glint>(directory_.path());
    ASSERT_TRUE(glint_->Started()) << glint_->StartProblem();
    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'W'));
    const std::wstring program = ProgramDirectory() + L"\\Glint.exe";
    const std::wstring expected =
        L"\"" + program + L"\" /tray /in \"" + directory_.path() + L"\"";
    std::optional<std::wstring> value;
    EXPECT_TRUE(WaitFor([&] {
        value = RunValue();
        return value && SameText(*value, expected);
    })) << "the Run value is " << (value ? Narrow(*value) : "missing");
    ASSERT_TRUE(glint_->Close());
    glint_.reset();
    ASSERT_TRUE(value);

    // Windows runs the value in its own folder.
    const std::wstring system = SystemFolder();
    const std::wstring strayCapture = system + L"\\ZenthaPix0.bmp";
    ASSERT_FALSE(FileThere(strayCapture));
    StartedProgram started(*value, system);
    ASSERT_EQ(started.problem(), "");
    const HWND main = started.WaitForMain();
    ASSERT_NE(main, nullptr) << "no main window";
    EXPECT_TRUE(WaitFor([&] { return IconShown(main); })) << "no icon";
    EXPECT_FALSE(::IsWindowVisible(main)) << "the window shows";
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    EXPECT_TRUE(WaitFor([&] { return FileThere(directory_.File(L"ZenthaPix0.bmp")); }))
        << "nothing was saved in the folder the value names";
    EXPECT_FALSE(FileThere(strayCapture)) << "a capture went to the system folder";
    if (FileThere(strayCapture)) ::DeleteFileW(strayCapture.c_str());

    // Shown from its icon, the program turns the start off.
    ASSERT_TRUE(ClickWithPointer(IconPoint()));
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) != FALSE; }));
    glint_ = std::make_unique<Glint>(started.HandOn());
    ASSERT_TRUE(glint_->Started()) << glint_->StartProblem();
    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'W'));
    EXPECT_TRUE(WaitFor([] { return !RunValue(); })) << "unticked, the value stays";
}

TEST_F(NotificationAreaTaskbarTest, AFolderThatIsNotThereIsToldWithTheWindowShown) {
    const std::wstring missing = directory_.File(L"not there");
    StartedProgram started(
        L"\"" + ProgramDirectory() + L"\\Glint.exe\" /tray /in \"" + missing + L"\"",
        SystemFolder());
    ASSERT_EQ(started.problem(), "");
    glint_ = std::make_unique<Glint>(started.HandOn());
    ASSERT_TRUE(glint_->Started()) << "the window did not show: " << glint_->StartProblem();
    const HWND dialog = glint_->WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const std::wstring text = WithoutLineBreaks(Glint::DialogText(dialog));
    EXPECT_NE(text.find(missing), std::wstring::npos) << Narrow(text);
    EXPECT_TRUE(Glint::Dismiss(dialog));
    EXPECT_FALSE(FileThere(missing)) << "a folder that is not the program's own is not made";

    // Nothing is captured meanwhile, so nothing lands in the system folder;
    // once the folder is made, the captures go there.
    const std::wstring strayCapture = SystemFolder() + L"\\ZenthaPix0.bmp";
    ASSERT_FALSE(FileThere(strayCapture));
    ::PostMessageW(glint_->CaptureButton(), BM_CLICK, 0, 0);
    const HWND again = glint_->WaitForDialog();
    ASSERT_NE(again, nullptr) << "the Capture button said nothing";
    EXPECT_NE(WithoutLineBreaks(Glint::DialogText(again)).find(missing), std::wstring::npos);
    EXPECT_TRUE(Glint::Dismiss(again));
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    ASSERT_TRUE(glint_->Settled());
    EXPECT_EQ(glint_->FindDialog(), nullptr) << "the hotkey took the keyboard";
    EXPECT_FALSE(FileThere(strayCapture)) << "a capture went to the system folder";
    if (FileThere(strayCapture)) ::DeleteFileW(strayCapture.c_str());

    Subfolder made(missing);
    ASSERT_TRUE(made.Create());
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    EXPECT_TRUE(WaitFor([&] { return FileThere(made.File(L"ZenthaPix0.bmp")); }))
        << "nothing was saved in the folder once it was there";
    ASSERT_TRUE(glint_->Settled());
    EXPECT_FALSE(FileThere(strayCapture));
    // Ended before its current folder goes.
    EXPECT_TRUE(glint_->Close());
    glint_.reset();
}

// Without a shell there is no notification area: the window never hides.
class NotificationAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Taskbar()) GTEST_SKIP() << "this desktop has a taskbar: tested without one";
        settings::Clear();
    }
    void TearDown() override { settings::Clear(); }
    TempDirectory directory_;
};

TEST_F(NotificationAreaTest, WithoutANotificationAreaTheWindowShowsAndSaysWhyOnce) {
    StartedProgram started(L"\"" + ProgramDirectory() + L"\\Glint.exe\" /tray", directory_.path());
    ASSERT_EQ(started.problem(), "");
    Glint glint(started.HandOn());
    ASSERT_TRUE(glint.Started()) << "the window did not show: " << glint.StartProblem();
    const HWND dialog = glint.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "nothing said why there is no icon";
    const std::wstring text = WithoutLineBreaks(Glint::DialogText(dialog));
    EXPECT_NE(text.find(L"notification area"), std::wstring::npos) << Narrow(text);
    EXPECT_TRUE(Glint::Dismiss(dialog));
    EXPECT_FALSE(IconShown(glint.main()));

    // Turned off and asked for again, nothing more is said, and the window
    // stays.
    for (const wchar_t* stored : {L"Off", L"On"}) {
        ASSERT_TRUE(glint.ChooseMenuItem('O', 'N'));
        ASSERT_TRUE(glint.Settled());
        EXPECT_EQ(glint.FindDialog(), nullptr) << stored;
        EXPECT_TRUE(::IsWindowVisible(glint.main())) << stored;
        EXPECT_TRUE(WaitFor([&] { return settings::Read(L"NotificationArea") == stored; }));
    }
    EXPECT_TRUE(glint.Close());
}

}  // namespace
}  // namespace e2e
