// The picture viewer lists the folder the captures go to, the one the
// prefix names, in the order a person reads the names; a name wider than
// the list scrolls sideways, and the list keeps its designed place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "glint_process.h"
#include "platform/fonts.h"
#include "platform/handles.h"
#include "viewer_fixture.h"
#include "window_pixels.h"

namespace e2e {
namespace {

using namespace viewer;

// The files of the folder Shots, in reading order.
const std::vector<std::wstring> kShots = {
    L"Burst2.bmp",   L"Burst10.bmp",   L"Burst100.bmp",
    L"topleft3.bmp", L"TopLeft10.bmp", L"TopLeft19.bmp",
};

class ViewerFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::Clear();
        ASSERT_TRUE(shots_.Create());
        // Written in no particular order, and the system lists them in its own.
        for (const wchar_t* name :
             {L"TopLeft19.bmp", L"Burst100.bmp", L"TopLeft10.bmp", L"topleft3.bmp"}) {
            WriteBytes(shots_.File(name), MagentaFile());
        }
        WriteBytes(shots_.File(L"Burst2.bmp"), QuadrantsFile());
        WriteBytes(shots_.File(L"Burst10.bmp"), OneColourFile(kLime));
        WriteBytes(directory_.File(L"Here.bmp"), MagentaFile());
        glint_ = std::make_unique<Glint>(directory_.path());
        ASSERT_TRUE(glint_->Started());
    }
    void TearDown() override {
        glint_.reset();
        settings::Clear();
    }

    void SetPrefix(const std::wstring& prefix) const {
        ::SendMessageW(glint_->PrefixBox(), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(prefix.c_str()));
    }
    // Closes the viewer and waits until it is gone.
    static ::testing::AssertionResult Close(HWND viewer) {
        ::PostMessageW(viewer, WM_CLOSE, 0, 0);
        if (WaitFor([&] { return !::IsWindow(viewer); })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the viewer did not close";
    }

    TempDirectory directory_;
    Subfolder shots_{directory_.File(L"Shots")};
    std::unique_ptr<Glint> glint_;
};

TEST_F(ViewerFolderTest, ListsTheCapturesOfThePrefixsFolderInReadingOrder) {
    // A capture saved with the prefix lands beside the older files.
    SetPrefix(L"Shots\\Zen");
    ASSERT_TRUE(glint_->Activate());
    PressKeys({VK_SPACE});
    const std::wstring saved = shots_.File(L"Zen0.bmp");
    ASSERT_TRUE(WaitFor([&] {
        return (::GetFileAttributesW(saved.c_str()) != INVALID_FILE_ATTRIBUTES &&
                !::IsIconic(glint_->main())) || glint_->FindDialog();
    })) << "the capture did not finish";
    ASSERT_EQ(glint_->FindDialog(), nullptr) << Narrow(Glint::DialogText(glint_->FindDialog()));
    ASSERT_TRUE(glint_->Settled());

    std::vector<std::wstring> listed = kShots;
    listed.push_back(L"Zen0.bmp");
    const HWND viewer = OpenViewer(*glint_, listed.size());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Entries(viewer), listed) << "not the prefix's folder, or not in reading order";
    PressKeys({VK_HOME});
    EXPECT_TRUE(WaitFor([&] { return Selected(viewer) == 0 && ShowsQuadrants(viewer); }))
        << "Burst2.bmp is not previewed from the prefix's folder";

    // Another prefix while the viewer is open changes neither the list nor
    // the folder the listed files are opened from.
    SetPrefix(L"Elsewhere\\Zen");
    ASSERT_EQ(OpenViewer(*glint_, listed.size()), viewer);
    EXPECT_EQ(Entries(viewer), listed);
    PressKeys({VK_DOWN});
    EXPECT_TRUE(WaitFor([&] { return Selected(viewer) == 1 && ShowsOnly(viewer, kLime); }))
        << "Burst10.bmp is not previewed from the folder listed";
    ASSERT_TRUE(Close(viewer));
}

TEST_F(ViewerFolderTest, EachOpeningListsTheFolderThePrefixNamesThen) {
    const struct {
        std::wstring prefix;
        std::vector<std::wstring> listed;
    } cases[] = {
        {L"Shots/Zen", kShots},
        {shots_.File(L"Zen"), kShots},  // a full path
        {L"Shots\\", kShots},           // the names are the counter alone
        {L"Zen", {L"Here.bmp"}},
        {L"Shots\\..\\Zen", {L"Here.bmp"}},
        {L"", {L"Here.bmp"}},
        {L"Missing\\Zen", {}},  // the captures would fail too: nothing to list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("prefix " + Narrow(c.prefix));
        SetPrefix(c.prefix);
        const HWND viewer = OpenViewer(*glint_, c.listed.size());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(Entries(viewer), c.listed);
        ASSERT_TRUE(Close(viewer));
    }
    EXPECT_FALSE(glint_->Exited());
}

// The list's box in the viewer's client area.
RECT ListOnClient(HWND viewer) {
    RECT box{};
    ::GetWindowRect(List(viewer), &box);
    ::MapWindowPoints(nullptr, viewer, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

// How wide `text` is in the viewer's font.
int TextWidth(const std::wstring& text) {
    const glint::unique_hdc dc(::CreateCompatibleDC(nullptr));
    const glint::unique_hfont font = glint::CreateDesignFont(glint::kDefaultFont, DisplayDpi());
    const glint::select_guard selected(dc.get(), font.get());
    SIZE size{};
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

TEST_F(ViewerFolderTest, ANameWiderThanTheListScrollsSidewaysInTheDesignedBox) {
    const RECT designed = ClientPixels(glint::ControlNamed(design::kControls, L"File1").box);
    const auto scrollsSideways = [](HWND list) {
        return (::GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) != 0;
    };
    HWND viewer = OpenViewer(*glint_, 1);
    ASSERT_NE(viewer, nullptr);
    const RECT first = ListOnClient(viewer);
    EXPECT_TRUE(::EqualRect(&designed, &first));
    EXPECT_FALSE(scrollsSideways(List(viewer))) << "Here.bmp fits: no horizontal scroll bar";
    ASSERT_TRUE(Close(viewer));

    // A stamped name with a suffix, and a prefix a player might type.
    const std::wstring stamped = L"ZenthaPix270102-191838-999.bmp";
    const std::wstring longest = L"Raid night at the northern ridge 270102-191838.bmp";
    WriteBytes(directory_.File(stamped), MagentaFile());
    WriteBytes(directory_.File(longest), QuadrantsFile());
    viewer = OpenViewer(*glint_, 3);
    ASSERT_NE(viewer, nullptr);
    const HWND list = List(viewer);
    EXPECT_EQ(Entries(viewer), (std::vector<std::wstring>{L"Here.bmp", longest, stamped}));
    const RECT placed = ListOnClient(viewer);
    EXPECT_TRUE(::EqualRect(&designed, &placed))
        << "the list moved or changed its size: " << placed.left << "," << placed.top << " "
        << placed.right - placed.left << " x " << placed.bottom - placed.top;
    EXPECT_TRUE(scrollsSideways(list)) << "no horizontal scroll bar";
    RECT client{};
    ::GetClientRect(list, &client);
    const auto extent = static_cast<int>(::SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
    const int needed = TextWidth(longest);
    EXPECT_GT(extent, client.right) << "the list does not scroll past its width";
    // Far enough for the whole of the widest name, and not much further.
    EXPECT_GE(extent, needed);
    EXPECT_LE(extent, needed + TextWidth(L"MMM")) << "scrolls well past the widest name";

    PressKeys({VK_HOME});
    PressKeys({VK_DOWN});
    EXPECT_TRUE(WaitFor([&] { return Selected(viewer) == 1 && ShowsQuadrants(viewer); }))
        << "the long name is not previewed";
}

}  // namespace
}  // namespace e2e
