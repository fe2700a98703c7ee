/*
 * Puts the per-user installation that the tests work on into a known state, drives it and takes it
 * away again. SetUp refuses to start over an existing uninstall entry; a test then installs,
 * starts the program, captures and uninstalls through the helpers, and TearDown removes what
 * remains. The helpers hand failures back as assertion results, so the test chooses whether to
 * stop, while the two that start a program record the failure themselves and return null. The
 * uninstall entry in the registry links the steps: both uninstall paths take their command from
 * it.
 */
#include "install_fixture.h"

#include <algorithm>

namespace release {

using e2e::Narrow;

void InstallTest::SetUp() {
    ASSERT_TRUE(Exists(SetupProgram())) << "no installer at " << Narrow(SetupProgram());
    // A fatal failure here skips the test body but not TearDown, so the leftover entry is removed
    // before the next test.
    ASSERT_FALSE(RegKeyExists(kUninstallKey)) << "an installation is left from an earlier test";
    e2e::settings::Clear();
}

void InstallTest::TearDown() {
    // What a failing test may have left: its installation first, by the
    // uninstaller, then anything the uninstaller did not take.
    if (RegKeyExists(kUninstallKey)) {
        // The command is stored in the entry, so it has to be read and run before the key is
        // deleted.
        if (auto quiet = RegText(kUninstallKey, L"QuietUninstallString")) RunToEnd(*quiet);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
    }
    ::DeleteFileW(ShortcutPath().c_str());
    RemoveTree(DefaultInstallFolder());
    for (const std::wstring& file : madeFiles_) ::DeleteFileW(file.c_str());
    // Newest first, so a folder made inside another goes before its parent.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
        RemoveTree(*folder);
    }
    ::RemoveDirectoryW(CapturesFolder().c_str());  // only when empty
    // Comes after the uninstaller has run, because a program closed by it writes its window place
    // on the way out.
    e2e::settings::Clear();
}

namespace {

struct UsersFile {
    const wchar_t* name;
    const char* bytes;
};
// The contents are compared as C strings, so they must hold no zero byte.
constexpr UsersFile kUsersFiles[] = {
    {L"README.txt", "My own notes on the Zentha raids, not the program's.\r\n"},
    {L"letter.doc", "Dear guild,\r\nthe screenshots are attached.\r\n"},
    {L"Glint.exe.bak", "MZ - the copy of the program I keep, as it was"},
};

}  // namespace

::testing::AssertionResult InstallTest::MakeUsersFolder(const std::wstring& folder) {
    // Noted before anything is made, so a folder left half filled by a failure below is still
    // removed. CreateDirectoryW makes no parents and fails on an existing folder, so callers pass
    // the outer folder first.
    madeFolders_.push_back(folder);
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
        return ::testing::AssertionFailure()
               << "cannot make " << Narrow(folder) << ": " << e2e::ErrorText(::GetLastError());
    }
    for (const UsersFile& file : kUsersFiles) {
        if (!WriteBytes(folder + L"\\" + file.name, file.bytes)) {
            return ::testing::AssertionFailure() << "cannot write " << Narrow(file.name);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallTest::HoldsTheUsersFiles(const std::wstring& folder) {
    for (const UsersFile& file : kUsersFiles) {
        const std::vector<std::uint8_t> bytes = FileBytes(folder + L"\\" + file.name);
        if (std::string(bytes.begin(), bytes.end()) != file.bytes) {
            return ::testing::AssertionFailure()
                   << Narrow(file.name) << " in " << Narrow(folder)
                   << (Exists(folder + L"\\" + file.name) ? " was changed" : " is gone");
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallTest::Install(const std::wstring& arguments) {
    // Only the program's path is quoted; the arguments go through as given, since /D= takes an
    // unquoted path with spaces.
    const RunResult run = RunToEnd(L"\"" + SetupProgram() + L"\" " + arguments);
    if (!run.ended) return ::testing::AssertionFailure() << run.problem;
    if (run.exitCode != 0) {
        return ::testing::AssertionFailure() << "the installer (" << Narrow(arguments)
                                             << ") ended with exit code " << run.exitCode;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallTest::UninstallQuietly() {
    const auto quiet = RegText(kUninstallKey, L"QuietUninstallString");
    if (!quiet) return ::testing::AssertionFailure() << "the uninstall entry has no quiet command";
    const RunResult run = RunToEnd(*quiet);
    if (!run.ended) return ::testing::AssertionFailure() << run.problem;
    if (run.exitCode != 0) {
        return ::testing::AssertionFailure()
               << Narrow(*quiet) << " ended with exit code " << run.exitCode;
    }
    return ::testing::AssertionSuccess();
}

// Callers check for null first, then ask Started() whether the program came up.
std::unique_ptr<e2e::Glint> InstallTest::StartFromShortcut() {
    const Started started = OpenShortcut(ShortcutPath(), DefaultInstallFolder() + L"\\Glint.exe");
    if (!started.process) {
        ADD_FAILURE() << started.problem;
        return nullptr;
    }
    return std::make_unique<e2e::Glint>(e2e::Glint::Process{started.process, started.pid});
}

std::unique_ptr<e2e::Glint> InstallTest::StartIn(const std::wstring& exe,
                                                 const std::wstring& folder) {
    const Started started = StartProgram(exe, L"", folder);
    if (!started.process) {
        ADD_FAILURE() << started.problem;
        return nullptr;
    }
    return std::make_unique<e2e::Glint>(e2e::Glint::Process{started.process, started.pid});
}

::testing::AssertionResult InstallTest::CaptureSaves(e2e::Glint& glint, const std::wstring& file) {
    ::PostMessageW(glint.CaptureButton(), BM_CLICK, 0, 0);
    // The posted click returns at once, and the file may exist while the window is still hidden or
    // minimised, so all three conditions are awaited together.
    const bool appeared = e2e::WaitFor([&] {
        return Exists(file) && ::IsWindowVisible(glint.main()) && !::IsIconic(glint.main());
    });
    if (!glint.Settled()) return ::testing::AssertionFailure() << "the program did not settle";
    // Looked for before the timeout is reported, since a message explains why no file came.
    if (HWND dialog = glint.FindDialog()) {
        const std::wstring text = e2e::Glint::DialogText(dialog);
        e2e::Glint::Dismiss(dialog);
        return ::testing::AssertionFailure() << "the capture showed a message: " << Narrow(text);
    }
    if (!appeared) {
        return ::testing::AssertionFailure()
               << "no " << Narrow(file) << " with the window back within 10 s";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallTest::ClosedThePoliteWay(e2e::Glint& glint) {
    // By the time the installer or uninstaller has ended, so has the program.
    if (!glint.WaitForExit(1s)) return ::testing::AssertionFailure() << "the program still runs";
    // A killed process has exited too; only the written place tells the two endings apart.
    if (!e2e::settings::Read(L"MainLeft")) {
        return ::testing::AssertionFailure()
               << "the program was ended without its closing sequence (no window place written)";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace release
