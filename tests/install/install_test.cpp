// The per-user installer, run silently as a player's machine would: what it
// installs, where the program it installed saves its captures, installing
// over a running copy, and what the uninstaller removes and leaves.
#include <shlobj.h>

#include "install_fixture.h"
#include "platform/handles.h"
#include "version.h"

namespace release {
namespace {

using e2e::Narrow;

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return ::lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::wstring Quoted(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

void ExpectVersionRecord(const std::wstring& path, const std::wstring& description) {
    SCOPED_TRACE(Narrow(path));
    const auto record = ReadVersionRecord(path);
    ASSERT_TRUE(record) << "no version record";
    EXPECT_EQ(record->fileVersion, FileVersionNumbers());
    EXPECT_EQ(Narrow(record->productName), Narrow(kProductName));
    EXPECT_EQ(Narrow(record->companyName), "Bramblegate");
    EXPECT_EQ(Narrow(record->fileDescription), Narrow(description));
}

// The program file's icon images, from the zip's Glint.exe (resources/glint.ico).
void ExpectProgramIcon(const std::wstring& path) {
    SCOPED_TRACE(Narrow(path));
    const auto program = IconImages(ZipFile(L"Glint.exe"));
    ASSERT_FALSE(program.empty()) << "Glint.exe shows no icon";
    EXPECT_EQ(IconImages(path), program) << "not the program's icon";
}

void ExpectShortcut(const std::wstring& folder) {
    std::string problem;
    const auto shortcut = ReadShortcut(ShortcutPath(), problem);
    ASSERT_TRUE(shortcut) << problem;
    const std::wstring exe = folder + L"\\Glint.exe";
    EXPECT_PRED2(SamePath, shortcut->target, exe) << Narrow(shortcut->target);
    EXPECT_PRED2(SamePath, shortcut->iconFile, exe) << Narrow(shortcut->iconFile);
    EXPECT_EQ(shortcut->iconIndex, 0);
    // The captures land in the working folder: the user's Pictures\Glint.
    EXPECT_PRED2(SamePath, shortcut->workingFolder, CapturesFolder())
        << Narrow(shortcut->workingFolder);
    EXPECT_PRED2(SamePath, shortcut->workingFolder,
                 Environment(L"USERPROFILE") + L"\\Pictures\\Glint")
        << Narrow(shortcut->workingFolder);
    const DWORD attributes = ::GetFileAttributesW(shortcut->workingFolder.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << "the working folder was not made";
    EXPECT_FALSE(shortcut->description.empty());
}

void ExpectUninstallEntry(const std::wstring& folder) {
    auto text = [](const wchar_t* name) {
        return Narrow(RegText(kUninstallKey, name).value_or(L"<missing>"));
    };
    EXPECT_EQ(text(L"DisplayName"), Narrow(kProductName));
    EXPECT_EQ(text(L"DisplayVersion"), Narrow(VersionText()));
    EXPECT_EQ(text(L"Publisher"), "Bramblegate");
    EXPECT_EQ(text(L"DisplayIcon"), Narrow(Quoted(folder + L"\\Glint.exe") + L",0"));
    EXPECT_EQ(text(L"InstallLocation"), Narrow(folder));
    EXPECT_EQ(text(L"UninstallString"), Narrow(Quoted(folder + L"\\Uninstall.exe")));
    EXPECT_EQ(text(L"QuietUninstallString"), Narrow(Quoted(folder + L"\\Uninstall.exe") + L" /S"));
    EXPECT_EQ(RegNumber(kUninstallKey, L"VersionMajor"), DWORD{GLINT_VERSION_MAJOR});
    EXPECT_EQ(RegNumber(kUninstallKey, L"VersionMinor"), DWORD{GLINT_VERSION_MINOR});
    // In KiB, what the folder holds.
    double bytes = 0;
    for (const std::wstring& name : kInstalledFiles) {
        bytes += static_cast<double>(FileBytes(folder + L"\\" + name).size());
    }
    const auto size = RegNumber(kUninstallKey, L"EstimatedSize");
    ASSERT_TRUE(size) << "no EstimatedSize";
    EXPECT_NEAR(static_cast<double>(*size), bytes / 1024, 3.0);
}

TEST_F(InstallTest, InstallerAndUninstallerShowTheProgramsIconAndCarryItsVersion) {
    ExpectVersionRecord(SetupProgram(), std::wstring(kProductName) + L" Setup");
    ExpectProgramIcon(SetupProgram());
    ASSERT_TRUE(Install());
    const std::wstring uninstaller = DefaultInstallFolder() + L"\\Uninstall.exe";
    ExpectVersionRecord(uninstaller, std::wstring(kProductName) + L" Setup");
    ExpectProgramIcon(uninstaller);
    EXPECT_TRUE(UninstallQuietly());
}

TEST_F(InstallTest, SilentInstallStartCaptureReinstallAndUninstall) {
    // A setting of the player's own, from before: every step keeps it.
    e2e::settings::Write(L"LastCaption", L"Installed");

    ASSERT_TRUE(Install());
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring exe = folder + L"\\Glint.exe";
    EXPECT_EQ(FolderEntries(folder), kInstalledFiles);
    EXPECT_TRUE(FileBytes(exe) == FileBytes(ZipFile(L"Glint.exe")))
        << "the installed Glint.exe is not the zip's";
    EXPECT_TRUE(FileBytes(folder + L"\\README.txt") == FileBytes(ZipFile(L"README.txt")));
    ExpectShortcut(folder);
    ExpectUninstallEntry(folder);

    // Started from the Start menu, the program saves in Pictures\Glint.
    const std::wstring capture = CapturesFolder() + L"\\Installed0.bmp";
    madeFiles_.push_back(capture);
    auto glint = StartFromShortcut();
    ASSERT_TRUE(glint && glint->Started()) << (glint ? glint->StartProblem() : "");
    ASSERT_TRUE(CaptureSaves(*glint, capture));
    EXPECT_FALSE(Exists(folder + L"\\Installed0.bmp")) << "a capture in the program's folder";
    ASSERT_FALSE(e2e::settings::Read(L"MainLeft"));

    // Installing again while it runs closes it the polite way and replaces
    // the program file by another, whole.
    const auto before = FileIdentity(exe);
    ASSERT_TRUE(before);
    ASSERT_TRUE(Install());
    EXPECT_TRUE(ClosedThePoliteWay(*glint));
    EXPECT_NE(FileIdentity(exe), before) << "Glint.exe was written over in place, not replaced";
    EXPECT_TRUE(FileBytes(exe) == FileBytes(ZipFile(L"Glint.exe")));
    EXPECT_EQ(FolderEntries(folder), kInstalledFiles);
    EXPECT_EQ(e2e::settings::Read(L"LastCaption"), L"Installed");
    EXPECT_TRUE(Exists(capture));
    ExpectUninstallEntry(folder);

    // The start with Windows, as the program's Options menu writes it.
    constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const std::wstring start = Quoted(exe) + L" /tray /in " + Quoted(CapturesFolder());
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Glint", REG_SZ, start.c_str(),
                                static_cast<DWORD>((start.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    // The uninstaller takes the program, its shortcut, its entry and its
    // start with Windows, and leaves the captures and the settings.
    ASSERT_TRUE(UninstallQuietly());
    DWORD bytes = 0;
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Glint", RRF_RT_ANY, nullptr, nullptr,
                             &bytes),
              ERROR_FILE_NOT_FOUND)
        << "the start with Windows was left";
    EXPECT_FALSE(Exists(folder)) << "left in the program's folder: "
                                 << ::testing::PrintToString(FolderEntries(folder));
    EXPECT_FALSE(Exists(ShortcutPath()));
    EXPECT_FALSE(RegKeyExists(kUninstallKey));
    EXPECT_TRUE(Exists(capture)) << "the uninstaller removed a capture";
    EXPECT_EQ(e2e::settings::Read(L"LastCaption"), L"Installed");
    EXPECT_TRUE(e2e::settings::Read(L"MainLeft"));
}

TEST_F(InstallTest, ProgramFileInUseIsLeftWholeAndTheInstallationFails) {
    ASSERT_TRUE(Install());
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring exe = folder + L"\\Glint.exe";
    const auto identity = FileIdentity(exe);
    ASSERT_TRUE(identity);
    {
        // Open without sharing its deletion, as another program may hold it.
        glint::unique_hfile held(::CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held) << e2e::ErrorText(::GetLastError());
        const RunResult run = RunToEnd(Quoted(SetupProgram()) + L" /S");
        ASSERT_TRUE(run.ended) << run.problem;
        EXPECT_NE(run.exitCode, 0u) << "a failed installation ended as a success";
    }
    EXPECT_EQ(FileIdentity(exe), identity) << "Glint.exe was replaced although it was in use";
    EXPECT_TRUE(FileBytes(exe) == FileBytes(ZipFile(L"Glint.exe"))) << "Glint.exe was damaged";
    EXPECT_EQ(FolderEntries(folder), kInstalledFiles);
    EXPECT_TRUE(UninstallQuietly());
}

TEST_F(InstallTest, ChosenFolderIsKeptAndWhatThePlayerPutThereStays) {
    const std::wstring games = UserFolder(CSIDL_PROFILE) + L"\\Games";
    madeFolders_.push_back(games);
    const std::wstring folder = games + L"\\Zentha Tools";
    // /D= comes last and unquoted, spaces and all.
    ASSERT_TRUE(Install(L"/S /D=" + folder));
    EXPECT_EQ(FolderEntries(folder), kInstalledFiles);
    EXPECT_FALSE(Exists(DefaultInstallFolder()));
    // The next version goes where this one is.
    ASSERT_TRUE(Install());
    EXPECT_EQ(FolderEntries(folder), kInstalledFiles);
    EXPECT_FALSE(Exists(DefaultInstallFolder())) << "a second copy in the default folder";
    ExpectShortcut(folder);
    ExpectUninstallEntry(folder);

    // A capture saved beside the program by a copy started from its folder,
    // which still runs when the player uninstalls.
    auto glint = StartIn(folder + L"\\Glint.exe", folder);
    ASSERT_TRUE(glint && glint->Started()) << (glint ? glint->StartProblem() : "");
    ASSERT_TRUE(CaptureSaves(*glint, folder + L"\\ZenthaPix0.bmp"));
    ASSERT_FALSE(e2e::settings::Read(L"MainLeft"));

    ASSERT_TRUE(UninstallQuietly());
    EXPECT_TRUE(ClosedThePoliteWay(*glint));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"ZenthaPix0.bmp"});
    EXPECT_FALSE(Exists(ShortcutPath()));
    EXPECT_FALSE(RegKeyExists(kUninstallKey));
}

// A chosen folder that holds anything but the earlier installation is the
// user's: the program goes into a folder Glint inside it (and into one inside
// that when that too holds the user's files), installing again goes to the
// same place, and neither the installer nor the uninstaller touches a file of
// the user's, whatever its name.
TEST_F(InstallTest, FolderOfTheUsersGetsAGlintFolderAndItsFilesStayByteForByte) {
    const std::wstring chosen = UserFolder(CSIDL_PROFILE) + L"\\My Papers";
    const struct {
        const char* what;
        std::vector<std::wstring> usersFolders;  // under `chosen`, in order
        std::wstring installed;
    } cases[] = {
        {"an empty folder", {}, chosen},
        {"the user's folder", {chosen}, chosen + L"\\Glint"},
        {"the user's Glint folder too", {chosen, chosen + L"\\Glint"},
         chosen + L"\\Glint\\Glint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        madeFolders_.push_back(chosen);
        if (c.usersFolders.empty()) {
            ASSERT_TRUE(::CreateDirectoryW(chosen.c_str(), nullptr));
        }
        for (const std::wstring& folder : c.usersFolders) ASSERT_TRUE(MakeUsersFolder(folder));

        ASSERT_TRUE(Install(L"/S /D=" + chosen));
        EXPECT_EQ(FolderEntries(c.installed), kInstalledFiles);
        EXPECT_EQ(RegText(kUninstallKey, L"InstallLocation"), c.installed);
        ExpectShortcut(c.installed);
        for (const std::wstring& folder : c.usersFolders) EXPECT_TRUE(HoldsTheUsersFiles(folder));
        ASSERT_TRUE(Install());
        EXPECT_EQ(FolderEntries(c.installed), kInstalledFiles) << "not installed again in place";

        ASSERT_TRUE(UninstallQuietly());
        EXPECT_FALSE(Exists(c.installed + L"\\Glint.exe"));
        for (const std::wstring& folder : c.usersFolders) {
            EXPECT_TRUE(HoldsTheUsersFiles(folder));
            // What is left is the user's alone.
            std::vector<std::wstring> left = FolderEntries(folder);
            std::erase(left, L"Glint");
            EXPECT_EQ(left, (std::vector<std::wstring>{L"Glint.exe.bak", L"README.txt",
                                                       L"letter.doc"}));
        }
        EXPECT_FALSE(Exists(c.installed)) << "the program's folder stayed";
        RemoveTree(chosen);
    }
}

}  // namespace
}  // namespace release
