// The path a listed file is opened by: the long form, so no name is a device.
#include "platform/long_path.h"

#include <gtest/gtest.h>

namespace glint {
namespace {

TEST(LongPathTest, AListedNameInTheLongFormOfItsDirectory) {
    const struct {
        const wchar_t* directory;
        const wchar_t* name;
        const wchar_t* path;
    } cases[] = {
        {L"C:\\users\\me\\shots", L"con.bmp", L"\\\\?\\C:\\users\\me\\shots\\con.bmp"},
        {L"C:\\users\\me\\shots\\", L"nul.bmp", L"\\\\?\\C:\\users\\me\\shots\\nul.bmp"},
        {L"C:\\", L"COM1.bmp", L"\\\\?\\C:\\COM1.bmp"},
        {L"c:/games/zentha", L"lpt1.bmp", L"\\\\?\\c:\\games\\zentha\\lpt1.bmp"},
        {L"\\\\server\\share\\shots", L"aux.bmp", L"\\\\?\\UNC\\server\\share\\shots\\aux.bmp"},
        {L"\\\\?\\C:\\a very long folder", L"shot 1.bmp", L"\\\\?\\C:\\a very long folder\\shot 1.bmp"},
        {L"\\\\?\\UNC\\server\\share", L"x.bmp", L"\\\\?\\UNC\\server\\share\\x.bmp"},
        // Not a bare name, or no full directory: nothing to open.
        {L"C:\\shots", L"", L""},
        {L"C:\\shots", L"..", L""},
        {L"C:\\shots", L"sub\\x.bmp", L""},
        {L"C:\\shots", L"a:b.bmp", L""},
        {L"shots", L"x.bmp", L""},
        {L"", L"x.bmp", L""},
        {L"\\\\.\\C:\\shots", L"x.bmp", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LongPathOf(c.directory, c.name), c.path) << c.directory << L" + " << c.name;
    }
}

// A full path as the system names it inside, for the save's rename.
TEST(LongPathTest, AFullPathAsTheSystemNamesItInside) {
    const struct {
        const wchar_t* full;
        const wchar_t* path;
    } cases[] = {
        {L"C:\\users\\me\\Zen0.bmp", L"\\??\\C:\\users\\me\\Zen0.bmp"},
        {L"z:/work/Zen0.bmp", L"\\??\\z:\\work\\Zen0.bmp"},
        {L"\\\\server\\share\\Zen0.bmp", L"\\??\\UNC\\server\\share\\Zen0.bmp"},
        {L"\\\\?\\C:\\Shots\\Zen0.bmp", L"\\??\\C:\\Shots\\Zen0.bmp"},
        {L"\\\\?\\UNC\\server\\share\\Zen0.bmp", L"\\??\\UNC\\server\\share\\Zen0.bmp"},
        // Devices and relative paths are not files of a folder.
        {L"\\\\.\\COM1", L""},
        {L"//./pipe/x", L""},
        {L"\\\\?\\GLOBALROOT\\Device\\Null", L""},
        {L"\\\\\\x", L""},
        {L"Zen0.bmp", L""},
        {L"UNC\\server\\Zen0.bmp", L""},
        {L"C:Zen0.bmp", L""},
        {L"\\Zen0.bmp", L""},
        {L"1:\\Zen0.bmp", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(NtPathOf(c.full), c.path) << c.full;
}

}  // namespace
}  // namespace glint
