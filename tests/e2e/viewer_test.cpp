// The picture viewer: what it lists, how it shows a selected file, what it
// says about files it cannot show, and how it lives beside the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bmp/bmp_reader.h"
#include "bmp/bmp_writer.h"
#include "glint_process.h"
#include "platform/fonts.h"
#include "viewer/frmPicView_design.h"
#include "window_pixels.h"

namespace e2e {
namespace {

namespace design = glint::frmPicView_design;

// Colours every display shows exactly, a palette one included.
constexpr std::uint32_t kRed = 0xff0000, kLime = 0x00ff00, kBlue = 0x0000ff, kYellow = 0xffff00,
                        kMagenta = 0xff00ff;

void WriteBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 640 x 480 24-bit capture with four quadrants: red, lime / blue, yellow.
std::vector<std::uint8_t> QuadrantsFile() {
    glint::DibDescription dib;
    dib.width = 640;
    dib.height = 480;
    dib.bitsPerPixel = 24;
    const std::size_t stride = glint::DibStride(640, 24);
    std::vector<std::uint8_t> rows(stride * 480);
    for (int y = 0; y < 480; ++y) {
        const bool bottom = y >= 240;  // of the picture; rows are stored bottom-up
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t colour = bottom ? (x < 320 ? kBlue : kYellow) : (x < 320 ? kRed : kLime);
            std::uint8_t* pixel = &rows[static_cast<std::size_t>(479 - y) * stride + static_cast<std::size_t>(x) * 3];
            pixel[0] = colour & 0xff;
            pixel[1] = (colour >> 8) & 0xff;
            pixel[2] = (colour >> 16) & 0xff;
        }
    }
    return glint::EncodeBmpFile(dib, rows);
}

// A small 8-bit file of one colour.
std::vector<std::uint8_t> MagentaFile() {
    glint::DibDescription dib;
    dib.width = 100;
    dib.height = 50;
    dib.bitsPerPixel = 8;
    dib.colourTable.assign(256, 0);
    dib.colourTable[7] = kMagenta;
    return glint::EncodeBmpFile(dib, std::vector<std::uint8_t>(glint::DibStride(100, 8) * 50, 7));
}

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

    // View, Picture Viewer: the menu opens on its first item.
    HWND OpenViewer() {
        EXPECT_TRUE(glint_->Activate());
        PressKeys({VK_MENU, 'V'});
        PressKeys({VK_RETURN});
        HWND viewer = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            viewer = glint_->TopWindow(design::kForm.name);
            return viewer && ::GetForegroundWindow() == viewer &&
                   !::GetUpdateRect(viewer, nullptr, FALSE);
        })) << "the picture viewer did not open";
        return viewer;
    }

    static HWND List(HWND viewer) { return ::FindWindowExW(viewer, nullptr, L"ListBox", nullptr); }

    static std::vector<std::wstring> Entries(HWND viewer) {
        std::vector<std::wstring> entries;
        const HWND list = List(viewer);
        const auto count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            const auto length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
            ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<std::size_t>(length));
            entries.push_back(text);
        }
        return entries;
    }

    static int Selected(HWND viewer) {
        return static_cast<int>(::SendMessageW(List(viewer), LB_GETCURSEL, 0, 0));
    }

    // The preview box on the screen, border included, at its size from the
    // first selection on (or its first size).
    static RECT PreviewOnScreen(HWND viewer, bool first = false) {
        glint::TwipRect box = glint::ControlNamed(design::kControls, L"Image1").box;
        if (!first) {
            box.width = design::kPreviewWidth;
            box.height = design::kPreviewHeight;
        }
        RECT r = ClientPixels(box);
        const RECT client = ClientOnScreen(viewer);
        ::OffsetRect(&r, client.left, client.top);
        return r;
    }

    // Whether the preview shows the quadrants picture: the middle of each
    // quadrant in its colour.
    static bool ShowsQuadrants(HWND viewer) {
        RECT inner = PreviewOnScreen(viewer);
        ::InflateRect(&inner, -1, -1);
        const Pixels seen = GrabScreen(inner);
        const int w = seen.width, h = seen.height;
        const std::uint32_t kept = KeptBits();
        return (seen.at(w / 4, h / 4) & kept) == (kRed & kept) &&
               (seen.at(3 * w / 4, h / 4) & kept) == (kLime & kept) &&
               (seen.at(w / 4, 3 * h / 4) & kept) == (kBlue & kept) &&
               (seen.at(3 * w / 4, 3 * h / 4) & kept) == (kYellow & kept) &&
               (seen.at(0, 0) & kept) == (kRed & kept) &&
               (seen.at(w - 1, h - 1) & kept) == (kYellow & kept);
    }

    static bool ShowsOnly(HWND viewer, std::uint32_t colour) {
        RECT inner = PreviewOnScreen(viewer);
        ::InflateRect(&inner, -1, -1);
        const Pixels seen = GrabScreen(inner);
        for (std::uint32_t pixel : seen.data) {
            if ((pixel & KeptBits()) != (colour & KeptBits())) return false;
        }
        return true;
    }

    // What the preview looks like with the text shown in it: the window
    // colour, and the text in the default font, centred, wrapped, 8 pixels in.
    static Pixels MessageAsDrawn(const std::wstring& text, int width, int height) {
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        ::ReleaseDC(nullptr, screen);
        BITMAPINFO info = TopDown32(width, height);
        void* bits = nullptr;
        HBITMAP section = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ oldBitmap = ::SelectObject(memory, section);
        const glint::unique_hfont font = glint::CreateDesignFont(glint::kDefaultFont, DisplayDpi());
        HGDIOBJ oldFont = ::SelectObject(memory, font.get());
        RECT all{0, 0, width, height};
        HBRUSH back = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
        ::FillRect(memory, &all, back);
        ::DeleteObject(back);
        ::SetBkMode(memory, TRANSPARENT);
        ::SetTextColor(memory, ::GetSysColor(COLOR_WINDOWTEXT));
        RECT box{8, 8, width - 8, height - 8};
        RECT measured = box;
        const UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_CENTER;
        ::DrawTextW(memory, text.c_str(), -1, &measured, format | DT_CALCRECT);
        const int textHeight = measured.bottom - measured.top;
        if (textHeight < box.bottom - box.top) box.top += (box.bottom - box.top - textHeight) / 2;
        ::DrawTextW(memory, text.c_str(), -1, &box, format);
        ::GdiFlush();
        Pixels pixels;
        pixels.width = width;
        pixels.height = height;
        const auto* words = static_cast<const std::uint32_t*>(bits);
        pixels.data.assign(words, words + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (std::uint32_t& p : pixels.data) p &= 0xffffff;
        ::SelectObject(memory, oldFont);
        ::SelectObject(memory, oldBitmap);
        ::DeleteObject(section);
        ::DeleteDC(memory);
        return pixels;
    }

    // Whether the preview shows exactly `text`; `differ` says how far off.
    static bool ShowsMessage(HWND viewer, const std::wstring& text, std::string& differ) {
        RECT inner = PreviewOnScreen(viewer);
        ::InflateRect(&inner, -1, -1);
        const Pixels seen = GrabScreen(inner);
        const Pixels expected = MessageAsDrawn(text, seen.width, seen.height);
        int wrong = 0, ink = 0;
        for (std::size_t i = 0; i < seen.data.size(); ++i) {
            wrong += (seen.data[i] & KeptBits()) != (expected.data[i] & KeptBits());
            ink += expected.data[i] != (::GetSysColor(COLOR_WINDOW) & 0xffffff);
        }
        differ = std::to_string(wrong) + " of " + std::to_string(seen.data.size()) +
                 " pixels differ from the text drawn alike (" + std::to_string(ink) + " of ink)";
        return wrong == 0 && ink > 0;
    }

    // The preview on a palette display shows its nearest colours.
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
    const HWND reopened = OpenViewer();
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
    ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == 1 && (!ExactColours() || ShowsQuadrants(viewer)); }))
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
            if (!ExactColours()) return !ShowsMessage(viewer, brokenText, differ);
            return step.entry == 1 ? ShowsQuadrants(viewer) : ShowsOnly(viewer, kMagenta);
        })) << "entry " << step.entry << " is not shown; " << differ;
    }
}

TEST_F(ViewerTest, AFileThatCannotBeShownClearsThePreviewAndSaysWhy) {
    WriteBytes(directory_.File(L"empty.bmp"), {});
    WriteBytes(directory_.File(L"notabitmap.bmp"), {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0});
    WriteBytes(directory_.File(L"vanishing.bmp"), MagentaFile());
    WriteBytes(directory_.File(L"locked.bmp"), MagentaFile());
    const HWND viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::wstring> entries = Entries(viewer);
    ASSERT_EQ(entries.size(), 7u);
    ASSERT_TRUE(::DeleteFileW(directory_.File(L"vanishing.bmp").c_str()));
    HANDLE locked = ::CreateFileW(directory_.File(L"locked.bmp").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);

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
        ASSERT_TRUE(WaitFor([&] {
            return Selected(viewer) == quadrants && (!ExactColours() || ShowsQuadrants(viewer));
        }));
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
    ::CloseHandle(locked);
}

TEST_F(ViewerTest, ACaptureShowsTheViewerWhereItOverlapsAndLeavesItInPlace) {
    const HWND viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    PressKeys({'Q'});
    ASSERT_TRUE(WaitFor([&] { return Selected(viewer) == 1; }));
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
    ASSERT_LE(placed.right, 640) << "the whole viewer lies in the captured rectangle";
    ASSERT_LE(placed.bottom, 480);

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
