// What the installer tests share: a prefix with no installation and no
// settings at the start of each test, the installer and the uninstaller run
// to their end, and cleanup of whatever a failing test left behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "glint_process.h"
#include "release_files.h"

namespace release {

// What an installation folder holds, sorted.
inline const std::vector<std::wstring> kInstalledFiles = {L"Glint.exe", L"LICENSE.txt",
                                                          L"README.txt", L"Uninstall.exe"};

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the installer with these arguments to its end: exit code 0.
    ::testing::AssertionResult Install(const std::wstring& arguments = L"/S");
    // Runs the entry's quiet uninstall command to its end: exit code 0.
    ::testing::AssertionResult UninstallQuietly();

    // Starts the installed program as the Start-menu shortcut does.
    std::unique_ptr<e2e::Glint> StartFromShortcut();
    // Starts a program in a folder and waits for its main window.
    static std::unique_ptr<e2e::Glint> StartIn(const std::wstring& exe, const std::wstring& folder);
    // Presses Capture and waits for `file` to be saved with the window back
    // and no message shown.
    static ::testing::AssertionResult CaptureSaves(e2e::Glint& glint, const std::wstring& file);
    // The program has ended through its own closing sequence, as its close
    // box ends it: that sequence writes its window place, which nothing else
    // writes (the test starts it without one).
    static ::testing::AssertionResult ClosedThePoliteWay(e2e::Glint& glint);

    // A folder of the user's, made under the profile and removed at the end,
    // holding a README.txt, a letter.doc and a Glint.exe.bak of the user's:
    // names the installer writes, or close to them.
    ::testing::AssertionResult MakeUsersFolder(const std::wstring& folder);
    // Those files are in `folder`, each byte for byte as the user wrote it.
    static ::testing::AssertionResult HoldsTheUsersFiles(const std::wstring& folder);

    // Files the test made outside the installation, removed at the end.
    std::vector<std::wstring> madeFiles_;
    std::vector<std::wstring> madeFolders_;
};

}  // namespace release
