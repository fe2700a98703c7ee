// The folder a prefix's captures go to, which the captures folder command
// opens and the picture viewer lists.
#include "capture/capture_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/capture_naming.h"

namespace glint {
namespace {

std::string Shown(std::wstring_view text) { return std::string(text.begin(), text.end()); }

TEST(CapturesFolderOfTest, TheFolderEveryNameOfThePrefixIsSavedIn) {
    const struct {
        const wchar_t* prefix;
        const wchar_t* folder;
    } cases[] = {
        {L"ZenthaPix", L"."},
        {L"", L"."},
        {L"Shots\\Zen", L"Shots\\"},
        {L"Shots/Zen", L"Shots/"},
        {L"Shots\\", L"Shots\\"},  // the names are "Shots\0.bmp", ...
        {L"Shots\\Raid\\Zen", L"Shots\\Raid\\"},
        {L"..\\Zen", L"..\\"},
        {L"\\Zen", L"\\"},
        {L"D:Zen", L"D:"},  // the current folder of drive D:
        {L"D:", L"D:"},
        {L"D:\\Shots\\Zen", L"D:\\Shots\\"},
        {L"\\\\server\\share\\Zen", L"\\\\server\\share\\"},
        {L"Raid night 1.2", L"."},  // a dot is no separator
    };
    const LocalDate date{2026, 1, 2};
    const LocalTime time{9, 18, 38};
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.prefix));
        const std::wstring folder = CapturesFolderOf(c.prefix);
        EXPECT_EQ(folder, c.folder);
        // Where the save puts each name: in that folder, whatever the counter
        // or the stamp; "." is the current folder, where a bare name goes.
        const std::wstring written = folder == L"." ? L"" : folder;
        for (const CaptureNames& names :
             {CaptureNames::Counter(c.prefix, -32768, kBmpExtension),
              CaptureNames::Counter(c.prefix, 12345, L".png"),
              CaptureNames::TimeStamp(c.prefix, date, time, kBmpExtension)}) {
            for (std::uint32_t index : {0u, 1u, names.Count() - 1}) {
                EXPECT_EQ(DirectoryPartOf(names.Name(index)), written) << Shown(names.Name(index));
            }
        }
    }
}

}  // namespace
}  // namespace glint
