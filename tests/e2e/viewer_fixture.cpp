/*
 * Makes picture files for the viewer's tests, opens the viewer by keyboard, and reads back its
 * list through list box messages and its preview from the pixels on the screen. Nothing is kept
 * between calls: each helper starts from the window handle and looks up the list or the preview
 * box afresh. The preview checks grab the screen once and answer for that moment, so a test
 * repeats them in WaitFor after a selection. They need the viewer uncovered, which OpenViewer
 * prepares by waiting until it is in the foreground and painted.
 */
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include "bmp/bmp_writer.h"
#include "platform/fonts.h"
#include "platform/handles.h"
#include "window_pixels.h"

namespace e2e::viewer {

// ASSERT_TRUE returns only from this function, so a caller that must stop on a failed write has to
// check for it. The path must be absolute and use backslashes, since the long form turns off the
// system's path normalisation.
void WriteBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    // In the long form, so that a name such as con.bmp is a file here too.
    const std::wstring longPath = path.rfind(L"\\\\?\\", 0) == 0 ? path : L"\\\\?\\" + path;
    // CREATE_ALWAYS empties a file that already exists, so a test may write the same name again.
    const glint::unique_hfile file(::CreateFileW(longPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(file && ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                written == bytes.size())
        << Narrow(path) << ": " << ErrorText(::GetLastError());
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
            // Picture row 0 goes to stored row 479 and row 479 to stored row 0. Each pixel takes
            // three bytes, in the order blue, green, red.
            std::uint8_t* pixel = &rows[static_cast<std::size_t>(479 - y) * stride + static_cast<std::size_t>(x) * 3];
            pixel[0] = colour & 0xff;
            pixel[1] = (colour >> 8) & 0xff;
            pixel[2] = (colour >> 16) & 0xff;
        }
    }
    return glint::EncodeBmpFile(dib, rows);
}

std::vector<std::uint8_t> OneColourFile(std::uint32_t colour) {
    glint::DibDescription dib;
    dib.width = 100;
    dib.height = 50;
    dib.bitsPerPixel = 8;
    dib.colourTable.assign(256, 0);
    // Every pixel below holds index 7, so this one table entry colours the whole picture.
    dib.colourTable[7] = colour;
    return glint::EncodeBmpFile(dib, std::vector<std::uint8_t>(glint::DibStride(100, 8) * 50, 7));
}

// View, Picture Viewer: the menu opens on its first item.
HWND OpenViewer(const Glint& glint, std::size_t listed) {
    EXPECT_TRUE(glint.Activate());
    PressKeys({VK_MENU, 'V'});
    PressKeys({VK_RETURN});
    HWND viewer = nullptr;
    // The keys that follow go to the foreground window, and an empty update region means no
    // painting is pending. With the viewer already open, this finds that same window.
    EXPECT_TRUE(WaitFor([&] {
        viewer = glint.TopWindow(design::kForm.name);
        return viewer && ::GetForegroundWindow() == viewer &&
               !::GetUpdateRect(viewer, nullptr, FALSE);
    })) << "the picture viewer did not open";
    if (viewer && !Listed(viewer, listed)) return nullptr;
    return viewer;
}

bool Listed(HWND viewer, std::size_t listed) {
    // Declared outside the wait so that the failure message can give the last count seen.
    std::size_t count = 0;
    const bool complete = WaitFor([&] {
        count = static_cast<std::size_t>(::SendMessageW(List(viewer), LB_GETCOUNT, 0, 0));
        return count >= listed;
    }, std::chrono::seconds(60));
    EXPECT_TRUE(complete) << "the list holds " << count << " names of " << listed;
    return complete;
}

HWND List(HWND viewer) { return ::FindWindowExW(viewer, nullptr, L"ListBox", nullptr); }

// LB_SETCURSEL moves the selection without notifying the list's parent, so it only goes to the
// entry before, and a real key press makes the last step. For index 3 it sets 2, and Down lands on
// 3. Entry 0 has none before it, hence Home.
void Select(HWND viewer, int index) {
    if (index == 0) {
        PressKeys({VK_HOME});
        return;
    }
    ::SendMessageW(List(viewer), LB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
    PressKeys({VK_DOWN});
}

std::vector<std::wstring> Entries(HWND viewer) {
    std::vector<std::wstring> entries;
    const HWND list = List(viewer);
    const auto count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // LB_GETTEXT also writes a terminating null, which LB_GETTEXTLEN leaves out: room for one
        // more character, cut off again below.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        entries.push_back(text);
    }
    return entries;
}

// LB_ERR, which is -1, when nothing is selected.
int Selected(HWND viewer) {
    return static_cast<int>(::SendMessageW(List(viewer), LB_GETCURSEL, 0, 0));
}

// The preview box on the screen, border included, at its size from the
// first selection on (or its first size).
RECT PreviewOnScreen(HWND viewer, bool first) {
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
bool ShowsQuadrants(HWND viewer) {
    RECT inner = PreviewOnScreen(viewer);
    ::InflateRect(&inner, -1, -1);
    const Pixels seen = GrabScreen(inner);
    const int w = seen.width, h = seen.height;
    // Both sides are masked alike, so a display with fewer colour bits still matches. The two
    // corners show that the picture reaches the edges of the box.
    const std::uint32_t kept = KeptBits();
    return (seen.at(w / 4, h / 4) & kept) == (kRed & kept) &&
           (seen.at(3 * w / 4, h / 4) & kept) == (kLime & kept) &&
           (seen.at(w / 4, 3 * h / 4) & kept) == (kBlue & kept) &&
           (seen.at(3 * w / 4, 3 * h / 4) & kept) == (kYellow & kept) &&
           (seen.at(0, 0) & kept) == (kRed & kept) &&
           (seen.at(w - 1, h - 1) & kept) == (kYellow & kept);
}

bool ShowsOnly(HWND viewer, std::uint32_t colour) {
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
Pixels MessageAsDrawn(const std::wstring& text, int width, int height) {
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    BITMAPINFO info = TopDown32(width, height);
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The old bitmap and font are kept to be selected again at the end, because GDI objects should
    // not be deleted while a device context holds them.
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
    // DT_NOPREFIX draws an ampersand as it is, instead of underlining the next character.
    const UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_CENTER;
    ::DrawTextW(memory, text.c_str(), -1, &measured, format | DT_CALCRECT);
    const int textHeight = measured.bottom - measured.top;
    // DrawText centres only single lines vertically, so the measured height moves the top down. In
    // a box 200 high, 184 remain inside the margins; text 40 high starts at 8 + 72 = 80. Text too
    // tall keeps the top margin.
    if (textHeight < box.bottom - box.top) box.top += (box.bottom - box.top - textHeight) / 2;
    ::DrawTextW(memory, text.c_str(), -1, &box, format);
    ::GdiFlush();
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    // Read only after GdiFlush, as GDI may still hold batched drawing. Rows of 32-bit pixels have
    // no padding, so the whole picture is one run of width x height words.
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
bool ShowsMessage(HWND viewer, const std::wstring& text, std::string& differ) {
    RECT inner = PreviewOnScreen(viewer);
    ::InflateRect(&inner, -1, -1);
    const Pixels seen = GrabScreen(inner);
    // Drawn at the size of the grab, so that the same index means the same pixel in both.
    const Pixels expected = MessageAsDrawn(text, seen.width, seen.height);
    int wrong = 0, ink = 0;
    for (std::size_t i = 0; i < seen.data.size(); ++i) {
        wrong += (seen.data[i] & KeptBits()) != (expected.data[i] & KeptBits());
        ink += expected.data[i] != (::GetSysColor(COLOR_WINDOW) & 0xffffff);
    }
    // Set on success too, so after a wait it describes the last attempt.
    differ = std::to_string(wrong) + " of " + std::to_string(seen.data.size()) +
             " pixels differ from the text drawn alike (" + std::to_string(ink) + " of ink)";
    return wrong == 0 && ink > 0;
}

}  // namespace e2e::viewer
