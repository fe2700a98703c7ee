// What the release tests need around the installer and the zip: where
// scripts/install-test put them, the user's folders, programs run to their
// very end, and readers for shortcuts, version records, icons, files and the
// registry, each independent of the installer that wrote them.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace release {

using namespace std::chrono_literals;

// The program's version as the release names it ("1.2.1"), from version.h.
std::wstring VersionText();
// The version record's numbers as version.h gives them (1.2.0.1).
std::vector<WORD> FileVersionNumbers();

// The release's files: GLINT_DIST names dist/ and GLINT_ZIP_DIR the folder
// the zip was unpacked into (both Windows paths, set by the script).
std::wstring DistFile(const std::wstring& name);
std::wstring SetupProgram();  // dist\Glint-<version>-setup.exe
// A file of the zip's one folder, Glint-<version>.
std::wstring ZipFile(const std::wstring& name);

// A folder of the user's: CSIDL_PROGRAMS, CSIDL_MYPICTURES, ...
std::wstring UserFolder(int csidl);
std::wstring Environment(const wchar_t* name);

// The installer's fixed places.
inline constexpr wchar_t kProductName[] = L"The Bramblegate Screenshot Utility";
inline constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\The Bramblegate Screenshot Utility";
std::wstring DefaultInstallFolder();  // %LOCALAPPDATA%\Programs\Glint
std::wstring ShortcutPath();          // Start menu\Programs\<product>.lnk
std::wstring CapturesFolder();        // Pictures\Glint

// A command line run until it and every process it started have ended (the
// uninstaller goes on in a copy of itself), at most `timeout`.
struct RunResult {
    bool ended = false;
    DWORD exitCode = 0;
    std::string problem;  // why it did not start or did not end
};
RunResult RunToEnd(const std::wstring& commandLine, std::chrono::milliseconds timeout = 60s);

// A process started and left running; the caller owns both handles' process.
struct Started {
    HANDLE process = nullptr;
    DWORD pid = 0;
    std::string problem;
};
// Opens a shortcut the way the shell does when the user picks it; `program`
// is what it starts.
Started OpenShortcut(const std::wstring& path, const std::wstring& program);
// Waits for a main window of a process that runs `program`, started by
// someone else, and opens that process.
Started FindRunningProgram(const std::wstring& program);
Started StartProgram(const std::wstring& exe, const std::wstring& arguments,
                     const std::wstring& directory);

// A shortcut read through the shell's own interface (IShellLinkW).
struct Shortcut {
    std::wstring target;
    std::wstring workingFolder;
    std::wstring iconFile;
    int iconIndex = 0;
    std::wstring description;
};
std::optional<Shortcut> ReadShortcut(const std::wstring& path, std::string& problem);

// A program file's version record: its numbers and some of its texts.
struct VersionRecord {
    std::vector<WORD> fileVersion;
    std::wstring productName;
    std::wstring companyName;
    std::wstring fileDescription;
};
std::optional<VersionRecord> ReadVersionRecord(const std::wstring& path);

// The images (RT_ICON resources) of a program file's first icon group, in the
// group's order.
std::vector<std::vector<std::uint8_t>> IconImages(const std::wstring& path);

// The contents of a file; empty when it cannot be read.
std::vector<std::uint8_t> FileBytes(const std::wstring& path);
// Writes a new file (never over one); false when it cannot.
bool WriteBytes(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);
// Names of the entries of a folder (files and folders), sorted.
std::vector<std::wstring> FolderEntries(const std::wstring& folder);
// Which file a name stands for (volume and file index): a file replaced by
// another under the same name has another identity.
std::optional<std::uint64_t> FileIdentity(const std::wstring& path);
// Removes a folder and everything in it.
void RemoveTree(const std::wstring& folder);

// A value under HKEY_CURRENT_USER.
std::optional<std::wstring> RegText(const wchar_t* key, const wchar_t* name);
std::optional<DWORD> RegNumber(const wchar_t* key, const wchar_t* name);
bool RegKeyExists(const wchar_t* key);

// The visible top-level windows of a process with that class, a descendant
// found by its text and a dialog's static texts: the installer's pages and
// message boxes.
std::vector<HWND> TopWindows(DWORD pid, const wchar_t* className);
// A visible descendant of `parent` whose text is `text`; null when none.
HWND FindDescendant(HWND parent, const std::wstring& text);
std::wstring StaticTexts(HWND dialog);

}  // namespace release
