// The installer as a player clicks through it while the installed program
// runs: it asks first; declined, nothing changes; agreed, the program is
// closed the way its close box closes it and then replaced. The folder page
// shows where the program goes before it is installed there.
#include <shlobj.h>

#include "install_fixture.h"

namespace release {
namespace {

using e2e::Narrow;

inline constexpr wchar_t kRunningQuestion[] = L"The Bramblegate Screenshot Utility is running.";
inline constexpr wchar_t kStartNowBox[] = L"Start The Bramblegate Screenshot Utility now";

// The installer's (or the uninstaller's) window, its pages inside, and the
// message boxes it shows.
class Wizard {
  public:
    // Starts it and waits for its first page, which shows `firstButton`.
    explicit Wizard(const std::wstring& program = SetupProgram(),
                    const std::wstring& arguments = L"", const wchar_t* firstButton = L"&Next >")
        : started_(StartProgram(program, arguments, L"")) {
        if (!started_.process) return;
        e2e::WaitFor([&] {
            for (HWND window : TopWindows(started_.pid, L"#32770")) {
                if (::GetDlgItem(window, IDOK) && ::GetDlgItem(window, IDCANCEL) &&
                    FindDescendant(window, firstButton)) {
                    window_ = window;
                }
            }
            return window_ != nullptr;
        });
    }
    ~Wizard() {
        if (started_.process) {
            if (::WaitForSingleObject(started_.process, 0) != WAIT_OBJECT_0) {
                ::TerminateProcess(started_.process, 1);
                ::WaitForSingleObject(started_.process, 5000);
            }
            ::CloseHandle(started_.process);
        }
    }
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    ::testing::AssertionResult Shown() const {
        if (!started_.process) return ::testing::AssertionFailure() << started_.problem;
        if (!window_) return ::testing::AssertionFailure() << "no installer window within 10 s";
        return ::testing::AssertionSuccess();
    }
    HWND window() const { return window_; }

    // Waits until the page shows a control with this text (a button's too).
    ::testing::AssertionResult Shows(const std::wstring& text) const {
        if (e2e::WaitFor([&] { return FindDescendant(window_, text) != nullptr; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the installer showed no \"" << Narrow(text) << "\" within 10 s";
    }
    // Presses one of the wizard's own buttons (IDOK is Next, Install and Finish).
    void Press(int id) const {
        ::PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(window_, id)));
    }
    // Waits for the button to read `label` and presses it.
    ::testing::AssertionResult PressWhenShown(int id, const std::wstring& label) const {
        auto shown = Shows(label);
        if (shown) Press(id);
        return shown;
    }
    // The folder page's text box, where the folder is typed.
    HWND FolderBox() const {
        HWND page = ::FindWindowExW(window_, nullptr, L"#32770", nullptr);
        return page ? ::FindWindowExW(page, nullptr, L"Edit", nullptr) : nullptr;
    }
    // A message box of the installer whose text begins with `text`.
    HWND WaitForMessage(const std::wstring& text) const {
        HWND found = nullptr;
        e2e::WaitFor([&] {
            for (HWND window : TopWindows(started_.pid, L"#32770")) {
                if (window != window_ && StaticTexts(window).rfind(text, 0) == 0) found = window;
            }
            return found != nullptr;
        });
        return found;
    }
    // Clicks through the first pages to Install, and waits for the
    // question whether to close the running program.
    ::testing::AssertionResult AsksAboutTheRunningProgram(HWND& question) const {
        if (auto shown = Shown(); !shown) return shown;
        if (auto next = PressWhenShown(IDOK, L"&Next >"); !next) return next;
        if (auto install = PressWhenShown(IDOK, L"&Install"); !install) return install;
        question = WaitForMessage(kRunningQuestion);
        if (!question) {
            return ::testing::AssertionFailure()
                   << "the installer did not ask to close the running program";
        }
        return ::testing::AssertionSuccess();
    }
    // Waits for the installer to end; its exit code.
    std::optional<DWORD> Ended() const {
        if (!e2e::WaitFor(
                [&] { return ::WaitForSingleObject(started_.process, 0) == WAIT_OBJECT_0; })) {
            return std::nullopt;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(started_.process, &code);
        return code;
    }

  private:
    Started started_;
    HWND window_ = nullptr;
};

TEST_F(InstallTest, WizardAsksBeforeClosingTheRunningProgram) {
    ASSERT_TRUE(Install());
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring exe = folder + L"\\Glint.exe";
    auto glint = StartIn(exe, CapturesFolder());
    ASSERT_TRUE(glint && glint->Started()) << (glint ? glint->StartProblem() : "");
    const auto identity = FileIdentity(exe);
    ASSERT_TRUE(identity);

    {
        SCOPED_TRACE("declined");
        Wizard wizard;
        HWND question = nullptr;
        ASSERT_TRUE(wizard.AsksAboutTheRunningProgram(question));
        ::PostMessageW(question, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(wizard.Shows(L"Installation Aborted"));
        wizard.Press(IDCANCEL);
        const auto code = wizard.Ended();
        ASSERT_TRUE(code) << "the installer did not end at Cancel";
        EXPECT_NE(*code, 0u) << "an aborted installation ended as a success";
        EXPECT_FALSE(glint->Exited()) << "the program was closed although the player declined";
        EXPECT_FALSE(e2e::settings::Read(L"MainLeft"));
        EXPECT_EQ(FileIdentity(exe), identity) << "Glint.exe was replaced";
        EXPECT_EQ(FolderEntries(folder), kInstalledFiles);
    }
    {
        SCOPED_TRACE("agreed");
        Wizard wizard;
        HWND question = nullptr;
        ASSERT_TRUE(wizard.AsksAboutTheRunningProgram(question));
        ::PostMessageW(question, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(wizard.Shows(L"&Finish"));
        EXPECT_TRUE(ClosedThePoliteWay(*glint));
        EXPECT_NE(FileIdentity(exe), identity) << "Glint.exe was not replaced";
        EXPECT_TRUE(FileBytes(exe) == FileBytes(ZipFile(L"Glint.exe")));
        EXPECT_EQ(FolderEntries(folder), kInstalledFiles);

        // Finish, with the box that starts the program as it comes: the
        // program starts where the shortcut starts it.
        HWND startNow = FindDescendant(wizard.window(), kStartNowBox);
        ASSERT_TRUE(startNow) << "no \"" << Narrow(kStartNowBox) << "\" box on the last page";
        EXPECT_EQ(::SendMessageW(startNow, BM_GETCHECK, 0, 0), BST_CHECKED);
        wizard.Press(IDOK);
        EXPECT_EQ(wizard.Ended(), std::optional<DWORD>(0));
        const Started again = FindRunningProgram(exe);
        ASSERT_TRUE(again.process) << again.problem;
        e2e::Glint restarted(e2e::Glint::Process{again.process, again.pid});
        ASSERT_TRUE(restarted.Started()) << restarted.StartProblem();
        const std::wstring capture = CapturesFolder() + L"\\ZenthaPix0.bmp";
        madeFiles_.push_back(capture);
        EXPECT_TRUE(CaptureSaves(restarted, capture));
    }
}

// A text box's text; GetWindowText would give another process's box's caption.
std::wstring BoxText(HWND box) {
    wchar_t text[MAX_PATH * 2] = {};
    ::SendMessageW(box, WM_GETTEXT, MAX_PATH * 2, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(InstallTest, FolderPageShowsTheGlintFolderAUsersFolderGetsBeforeInstalling) {
    const std::wstring chosen = UserFolder(CSIDL_PROFILE) + L"\\My Papers";
    ASSERT_TRUE(MakeUsersFolder(chosen));
    const std::wstring installed = chosen + L"\\Glint";

    Wizard wizard;
    ASSERT_TRUE(wizard.Shown());
    ASSERT_TRUE(wizard.PressWhenShown(IDOK, L"&Next >"));
    ASSERT_TRUE(wizard.Shows(L"&Install"));
    HWND box = wizard.FolderBox();
    ASSERT_TRUE(box) << "no folder box on the folder page";
    // Typed, as Browse would append the program's folder itself.
    ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()));
    wizard.Press(IDOK);
    EXPECT_TRUE(e2e::WaitFor([&] { return BoxText(box) == installed; }))
        << "the folder page shows " << Narrow(BoxText(box));
    EXPECT_FALSE(Exists(installed)) << "installed before the page showed the folder";

    // Install again: into the folder shown.
    wizard.Press(IDOK);
    ASSERT_TRUE(wizard.Shows(L"&Finish"));
    HWND startNow = FindDescendant(wizard.window(), kStartNowBox);
    ASSERT_TRUE(startNow);
    ::SendMessageW(startNow, BM_SETCHECK, BST_UNCHECKED, 0);
    wizard.Press(IDOK);
    EXPECT_EQ(wizard.Ended(), std::optional<DWORD>(0));
    EXPECT_EQ(FolderEntries(installed), kInstalledFiles);
    EXPECT_EQ(RegText(kUninstallKey, L"InstallLocation"), installed);
    EXPECT_TRUE(HoldsTheUsersFiles(chosen));
    ASSERT_TRUE(UninstallQuietly());
    EXPECT_TRUE(HoldsTheUsersFiles(chosen));
    EXPECT_FALSE(Exists(installed));
}

TEST_F(InstallTest, UninstallerSaysOnItsLastPageThatCapturesAndSettingsStay) {
    ASSERT_TRUE(Install());
    e2e::settings::Write(L"LastCaption", L"Kept");
    const std::wstring folder = DefaultInstallFolder();
    // _?= runs the uninstaller in place instead of from a copy of itself, so
    // this is its process; it cannot remove its own file then.
    Wizard wizard(folder + L"\\Uninstall.exe", L"_?=" + folder, L"&Uninstall");
    ASSERT_TRUE(wizard.Shown());
    wizard.Press(IDOK);
    ASSERT_TRUE(wizard.Shows(L"&Finish"));
    const std::wstring text = StaticTexts(wizard.window());
    for (const wchar_t* said :
         {L"Your captures were left where they are",
          L"so were your settings, under "
          L"HKEY_CURRENT_USER\\Software\\The Bramblegate Screenshot Utility"}) {
        EXPECT_NE(text.find(said), std::wstring::npos)
            << "the last page does not say \"" << Narrow(said) << "\": " << Narrow(text);
    }
    wizard.Press(IDOK);
    EXPECT_EQ(wizard.Ended(), std::optional<DWORD>(0));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"Uninstall.exe"});
    EXPECT_FALSE(Exists(ShortcutPath()));
    EXPECT_FALSE(RegKeyExists(kUninstallKey));
    EXPECT_EQ(e2e::settings::Read(L"LastCaption"), L"Kept");
}

}  // namespace
}  // namespace release
