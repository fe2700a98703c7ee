// The portable zip's program: the one built, started from any folder.
#include <gtest/gtest.h>

#include "glint_process.h"
#include "release_files.h"

namespace release {
namespace {

TEST(ZipTest, ProgramStartsFromAnyFolderAndCarriesTheVersion) {
    const std::wstring exe = ZipFile(L"Glint.exe");
    ASSERT_TRUE(Exists(exe)) << "no " << e2e::Narrow(exe);
    const auto record = ReadVersionRecord(exe);
    ASSERT_TRUE(record) << "no version record";
    EXPECT_EQ(record->fileVersion, FileVersionNumbers());

    // Cleared before the start and again once the program has ended, so that this run neither
    // begins with leftovers nor hands any on.
    e2e::settings::Clear();
    e2e::TempDirectory folder;
    const Started started = StartProgram(exe, L"", folder.path());
    ASSERT_TRUE(started.process) << started.problem;
    // Declared after the folder, so it is destroyed first, while the folder still exists.
    e2e::Glint glint(e2e::Glint::Process{started.process, started.pid});
    ASSERT_TRUE(glint.Started()) << glint.StartProblem();
    ::PostMessageW(glint.main(), WM_CLOSE, 0, 0);
    // PostMessageW only queues the close and returns at once; this wait shows that the program
    // acted on it.
    EXPECT_TRUE(glint.WaitForExit()) << "the program did not end at its close box";
    e2e::settings::Clear();
}

}  // namespace
}  // namespace release
