// The picture viewer: what it lists, how it shows a selected file, what it
// says about files it cannot show, and how it lives beside the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "bmp/bmp_reader.h"
#include "capture/capture_area.h"
#include "glint_process.h"
#include "platform/handles.h"
#include "viewer_fixture.h"
#include "window_pixels.h"

namespace e2e {
namespace {

using namespace viewer;

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::Clear();
        quadrants_ = QuadrantsFile();
        ASSERT_FALSE(quadrants_.empty());
        WriteBytes(directory_.File(L"quadrants.bmp"), quadrants_);
        WriteBytes(directory_.File(L"second.bmp"), MagentaFile());
        // Cut inside its pixels.
        WriteBytes(directory_.File(L"broken.bmp"),
                   std::vector<std::uint8_t>(quadrants_.begin(), quadrants_.begin() + 5000));
        for (const auto& [name, attributes] :
             {std::pair{L"hidden.bmp", FILE_ATTRIBUTE_HIDDEN}, {L"system.bmp", FILE_ATTRIBUTE_SYSTEM}}) {
            WriteBytes(directory_.File(name), MagentaFile());
            ::SetFileAttributesW(directory_.File(name).c_str(), attributes);
        }
        WriteBytes(directory_.File(L"notes.txt"), {'h', 'i'});
        WriteBytes(directory_.File(L"shot.bmpx"), MagentaFile());
        ASSERT_TRUE(::CreateDirectoryW(directory_.File(L"folder.bmp").c_str(), nullptr));
        glint_ = std::make_unique<Glint>(directory_.path());
        ASSERT_TRUE(glint_->Started());
    }
    void TearDown() override {
        glint_.reset();
        ::RemoveDirectoryW(directory_.File(L"folder.bmp").c_str());
        settings::Clear();
    }

    // The viewer, its list holding `listed` names: the three ordinary .bmp
    // files of the folder unless a test adds more.
    HWND OpenViewer(std::size_t listed = 3) { return viewer::OpenViewer(*glint_, listed); }

    // The tile's colours are not all in a palette display's palette; the
    // preview's pure colours (kRed and the others) are.
    static bool ExactColours() { return DisplayDepth() >= 16; }

    TempDirectory directory_;
    std::vector<std::uint8_t> quadrants_;
    std::unique_ptr<Glint> glint_;
};

TEST_F(ViewerTest, ListsTheOrdinaryBmpFilesOnceAndOpensOnce) {
    const HWND viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Entries(viewer), (std::vector<std::wstring>{L"broken.bmp", L"quadrants.bmp", L"second.bmp"}))
        << "no hidden, system, directory, or other file";
    EXPECT_EQ(Selected(viewer), LB_ERR) << "nothing is selected at first";

    EXPECT_EQ(WindowText(viewer), design::kForm.caption);
    const auto style = static_cast<DWORD>(::GetWindowLongW(viewer, GWL_STYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongW(viewer, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME) << "a fixed dialog frame";
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    const HWND owner = ::GetWindow(viewer, GW_OWNER);
    EXPECT_NE(owner, glint_->main()) << "not owned by the main window";
    EXPECT_TRUE(owner && !::IsWindowVisible(owner)) << "no taskbar button of its own";
    const RECT client = ClientOnScreen(viewer);
    const RECT designed = ClientPixels({0, 0, design::kForm.clientWidth, design::kForm.clientHeight});
    EXPECT_EQ(client.right - client.left, designed.right);
    EXPECT_EQ(client.bottom - client.top, designed.bottom);

    // Chosen again while open: the same window comes forward, not listed anew.
    WriteBytes(directory_.File(L"later.bmp"), MagentaFile());
    ASSERT_TRUE(glint_->Activate());
    const HWND again = OpenViewer();
    EXPECT_EQ(again, viewer);
    EXPECT_EQ(glint_->CountTopWindows(design::kForm.name), 1);
    EXPECT_EQ(Entries(viewer).size(), 3u);

    // Closed and opened anew: listed afresh.
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(viewer); }));
    const HWND reopened = OpenViewer(4);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Entries(reopened).size(), 4u);
}

TEST_F(ViewerTest, ASelectedFileFillsTheBoxWhichShrinksOnceLeavingTheBackdrop) {
    const HWND viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    const RECT before = PreviewOnScreen(viewer, true);
    const RECT after = PreviewOnScreen(viewer);
    // A thin black line along each edge of the box.
    auto framed = [](const RECT& box) {
        const Pixels seen = GrabScreen(box);
        for (int x = 0; x < seen.width; ++x) {
            if (seen.at(x, 0) || seen.at(x, seen.height - 1)) return false;
        }
        for (int y = 0; y < seen.height; ++y) {
            if (seen.at(0, y) || seen.at(seen.width - 1, y)) return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitFor([&] { return framed(before); })) << "the empty box has its border";

    PressKeys({'Q'});  // the first entry starting with q
    ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == 1 && ShowsQuadrants(viewer); }))
        << "the capture is not shown stretched into the box";
    EXPECT_TRUE(WaitFor([&] { return framed(after); })) << "the border moved in with the box";

    if (!ExactColours()) GTEST_SKIP() << "a palette display shows the tile in its nearest colours";
    const auto tile = ShippedTile();
    ASSERT_TRUE(tile);
    const RECT client = ClientOnScreen(viewer);
    // The strips the box gave up, right of it and below it.
    int wrong = 0, checked = 0;
    EXPECT_TRUE(WaitFor([&] {
        wrong = checked = 0;
        const Pixels now = GrabScreen(before);
        for (int y = 0; y < now.height; ++y) {
            for (int x = 0; x < now.width; ++x) {
                const POINT p{before.left + x, before.top + y};
                if (::PtInRect(&after, p)) continue;
                ++checked;
                wrong += (now.at(x, y) & KeptBits()) !=
                         TileColourAt(*tile, p.x - client.left, p.y - client.top);
            }
        }
        return checked > 1000 && wrong == 0;
    })) << wrong << " of " << checked << " pixels of the strips do not show the backdrop";
}

TEST_F(ViewerTest, TheKeyboardLoadsEachFileInTurn) {
    const HWND viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    const std::wstring brokenText =
        L"broken.bmp: " + std::wstring(glint::BmpProblemText(glint::BmpProblem::Truncated));
    std::string differ;
    const struct {
        WORD key;
        int entry;
    } steps[] = {{VK_HOME, 0}, {VK_END, 2}, {VK_UP, 1}, {VK_HOME, 0}, {VK_NEXT, 2}, {VK_PRIOR, 0},
                 {VK_DOWN, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE("key " + std::to_string(step.key));
        PressKeys({step.key});
        EXPECT_TRUE(WaitFor([&] {
            if (Selected(viewer) != step.entry) return false;
            if (step.entry == 0) return ShowsMessage(viewer, brokenText, differ);
            return step.entry == 1 ? ShowsQuadrants(viewer) : ShowsOnly(viewer, kMagenta);
        })) << "entry " << step.entry << " is not shown; " << differ;
    }
}

TEST_F(ViewerTest, AFileThatCannotBeShownClearsThePreviewAndSaysWhy) {
    WriteBytes(directory_.File(L"empty.bmp"), {});
    WriteBytes(directory_.File(L"notabitmap.bmp"), {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0});
    WriteBytes(directory_.File(L"vanishing.bmp"), MagentaFile());
    WriteBytes(directory_.File(L"locked.bmp"), MagentaFile());
    const HWND viewer = OpenViewer(7);
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::wstring> entries = Entries(viewer);
    ASSERT_EQ(entries.size(), 7u);
    ASSERT_TRUE(::DeleteFileW(directory_.File(L"vanishing.bmp").c_str()));
    const glint::unique_hfile locked(::CreateFileW(directory_.File(L"locked.bmp").c_str(), GENERIC_READ, 0,
                                                   nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked) << ErrorText(::GetLastError());

    auto problem = [](glint::BmpProblem p) { return std::wstring(glint::BmpProblemText(p)); };
    const struct {
        const wchar_t* name;
        std::wstring says;
        bool byMouse;
    } cases[] = {
        {L"broken.bmp", problem(glint::BmpProblem::Truncated), true},
        {L"empty.bmp", problem(glint::BmpProblem::Empty), false},
        {L"notabitmap.bmp", problem(glint::BmpProblem::NotBmp), false},
        {L"vanishing.bmp", L"the file is no longer there", false},
        {L"locked.bmp", L"another program has the file open and does not let it be read", false},
    };
    const auto quadrants = std::find(entries.begin(), entries.end(), L"quadrants.bmp") - entries.begin();
    ASSERT_TRUE(BringToFront(viewer));
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        // The quadrants first, so a message that left its picture would show.
        PressKeys({'Q'});
        ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == quadrants && ShowsQuadrants(viewer); }));
        const auto index = std::find(entries.begin(), entries.end(), c.name) - entries.begin();
        if (c.byMouse) {
            RECT item{};
            ::SendMessageW(List(viewer), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
            ::MapWindowPoints(List(viewer), nullptr, reinterpret_cast<POINT*>(&item), 2);
            ASSERT_TRUE(ClickAt(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}));
        } else {
            PressKeys({static_cast<WORD>(std::towupper(c.name[0]))});  // each name its own first letter
        }
        std::string differ;
        EXPECT_TRUE(WaitFor([&] {
            return Selected(viewer) == index && ShowsMessage(viewer, c.name + std::wstring(L": ") + c.says, differ);
        })) << differ;
        EXPECT_TRUE(::IsWindow(viewer) && !glint_->Exited());
    }
}

TEST_F(ViewerTest, ACaptureShowsTheViewerWhereItOverlapsAndLeavesItInPlace) {
    const HWND viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    PressKeys({'Q'});
    // The picture loads on a worker: here before the screen is taken as settled.
    ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == 1 && ShowsQuadrants(viewer); }));
    ::SetWindowPos(viewer, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT placed{};
    RECT client{};
    Pixels shown;
    // Settled on the screen at its new place: two grabs alike. Only the
    // client area is compared, and not the list: the caption's colour and
    // the list's focus mark follow the activation, which the capture moves.
    ASSERT_TRUE(WaitFor([&] {
        ::GetWindowRect(viewer, &placed);
        client = ClientOnScreen(viewer);
        Pixels now = GrabScreen(client);
        const bool settled = placed.left == 20 && !::GetUpdateRect(viewer, nullptr, FALSE) &&
                             now.data == shown.data;
        shown = std::move(now);
        return settled;
    }));
    ASSERT_LE(placed.right, glint::kCaptureWidth) << "the whole viewer lies in the captured rectangle";
    ASSERT_LE(placed.bottom, glint::kCaptureHeight);

    // Pressed as a user would: the main window is active when it goes, and
    // the system may make the viewer the active window, which then owns the
    // clipboard for the program. Space presses the Capture button, which has
    // the keyboard in the active main window (a click from outside is now
    // and then lost by Wine on a busy machine; keys are not).
    ASSERT_TRUE(glint_->Activate());
    PressKeys({VK_SPACE});
    const std::wstring saved = directory_.File(L"ZenthaPix0.bmp");
    ASSERT_TRUE(WaitFor([&] {
        return (::GetFileAttributesW(saved.c_str()) != INVALID_FILE_ATTRIBUTES &&
                !::IsIconic(glint_->main())) || glint_->FindDialog();
    })) << "the capture did not finish: minimised " << ::IsIconic(glint_->main());
    EXPECT_EQ(glint_->FindDialog(), nullptr) << Narrow(Glint::DialogText(glint_->FindDialog()));
    RECT after{};
    ::GetWindowRect(viewer, &after);
    EXPECT_TRUE(::EqualRect(&after, &placed)) << "the viewer stays where it is";

    const auto loaded = LoadBmpWithSystem(saved);
    ASSERT_TRUE(loaded) << "no capture saved";
    RECT list{};
    ::GetWindowRect(List(viewer), &list);
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (::PtInRect(&list, POINT{client.left + x, client.top + y})) continue;
            wrong += (loaded->at(client.left + x, client.top + y) & KeptBits()) !=
                     (shown.at(x, y) & KeptBits());
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the viewer that the capture does not show as the screen did";
}

TEST_F(ViewerTest, ClosingTheMainWindowClosesTheViewerAndEndsTheProgram) {
    const HWND viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    ::PostMessageW(glint_->main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(glint_->WaitForExit());
    EXPECT_FALSE(::IsWindow(viewer));
}

}  // namespace
}  // namespace e2e
