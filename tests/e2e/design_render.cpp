/*
 * Paints a design's controls into an off-screen bitmap with GDI and judges a screen grab against
 * the result. RenderDesign runs DrawControls twice on one Canvas, first without label text and
 * then with it, so a difference between backdrop and expected marks a letter. Differences uses
 * that, together with the ink and inLabel maps filled on the way, to tell smoothed letter edges
 * from wrong pixels. LabelInk takes a shorter path: one label on plain paper, drawn by the same
 * DrawLabelText and reduced to a mask.
 */
#include "design_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/fonts.h"
#include "platform/handles.h"
#include "platform/twips.h"
#include "window_pixels.h"

namespace e2e {

namespace {

// A COLORREF keeps red in its lowest byte, while Pixels hold 0x00RRGGBB, so the outer channels
// change places: pure red 0x0000ff becomes 0xff0000.
std::uint32_t FromColorref(COLORREF c) {
    return (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

// A 32-bit top-down drawing surface that GDI can draw on and the test can read.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        const BITMAPINFO info = TopDown32(width, height);
        void* bits = nullptr;
        // When this fails, bits stays null and ok() turns false; callers must check that before
        // drawing. The pixel memory belongs to the bitmap and lives only as long as bitmap_.
        bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<std::uint32_t*>(bits);
        dc_.reset(::CreateCompatibleDC(nullptr));
        selected_.emplace(dc_.get(), bitmap_.get());
    }
    HDC dc() const { return dc_.get(); }
    bool ok() const { return bits_ != nullptr; }
    void Set(int x, int y, std::uint32_t rgb) {
        // Points outside the surface are dropped, so callers may pass rectangles that hang over
        // its edges.
        if (x >= 0 && y >= 0 && x < width_ && y < height_) bits_[y * width_ + x] = rgb;
    }
    void Fill(const RECT& r, std::uint32_t rgb) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) Set(x, y, rgb);
        }
    }
    // GDI may batch its drawing, so it is flushed before the bitmap's memory is read directly.
    Pixels Read() const {
        ::GdiFlush();
        Pixels pixels;
        pixels.width = width_;
        pixels.height = height_;
        pixels.data.assign(bits_, bits_ + static_cast<std::size_t>(width_) * height_);
        // The top byte is no part of the colour. Clearing it lets pixels written by GDI and by Set
        // compare equal.
        for (std::uint32_t& p : pixels.data) p &= 0xffffff;
        return pixels;
    }

private:
    int width_;
    int height_;
    std::uint32_t* bits_ = nullptr;
    // Members are destroyed in reverse order: the selection first, then the DC, then the bitmap.
    // GDI does not delete a bitmap properly while it is selected into a DC, so keep this order.
    glint::unique_hbitmap bitmap_;
    glint::unique_hdc dc_;
    std::optional<glint::select_guard> selected_;
};

void DrawLabel(HDC dc, const glint::ControlDesign& row, int dpi) {
    DrawLabelText(dc, row, row.caption, ClientPixels(row.box), dpi);
}

// The tiles, then the controls in table order; the labels' text only when
// `text` is set.
void DrawControls(Canvas& canvas, DesignRendering& out, std::span<const glint::ControlDesign> rows,
                  int width, int height, const Pixels& tile,
                  const std::map<std::wstring, Pixels>& pictures, int dpi, bool text) {
    // Covers the whole surface, so the second pass starts from the same picture as the first and
    // nothing of the earlier drawing remains.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) canvas.Set(x, y, TileColourAt(tile, x, y));
    }
    // Clipped to the surface because it indexes out.owner directly. Later rows overwrite earlier
    // ones, which leaves the topmost control's name.
    auto own = [&](const RECT& r, const wchar_t* name) {
        for (int y = std::max(0L, r.top); y < std::min<LONG>(height, r.bottom); ++y) {
            for (int x = std::max(0L, r.left); x < std::min<LONG>(width, r.right); ++x) {
                out.owner[static_cast<std::size_t>(y * width + x)] = name;
            }
        }
    };
    for (const glint::ControlDesign& row : rows) {
        if (!row.look.visible) continue;
        // Text drawn so far reaches the pixels before they are written here.
        ::GdiFlush();
        switch (row.kind) {
            case glint::ControlKind::Line: {
                // Horizontal and vertical lines, `lineWidth` pixels thick,
                // centred on the line, from its start up to its end.
                const RECT ends = ClientPixels(row.box);
                const int thick = row.look.lineWidth;
                RECT r = ends;
                if (row.box.height == 0) {
                    // With whole-number halving, a line at y = 10 that is 3 thick covers rows 9 to
                    // 11, and one 2 thick covers rows 9 and 10.
                    r.top = ends.top - thick / 2;
                    r.bottom = r.top + thick;
                } else if (row.box.width == 0) {
                    r.left = ends.left - thick / 2;
                    r.right = r.left + thick;
                } else {
                    ADD_FAILURE() << "only straight lines are drawn here";
                }
                // A line's system colour is the window text colour, unlike a label's, for which
                // TextColour uses the button text colour.
                canvas.Fill(r, row.look.foreColour == glint::kSystemColour
                                   ? FromColorref(::GetSysColor(COLOR_WINDOWTEXT))
                                   : FromColorref(static_cast<COLORREF>(row.look.foreColour)));
                own(r, row.name);
                break;
            }
            case glint::ControlKind::ImageBox: {
                const auto picture = pictures.find(row.name);
                // An image box without a picture under its name draws nothing and owns no pixels.
                if (picture == pictures.end()) break;
                RECT r = ClientPixels(row.box);
                const int frame = row.look.border ? 1 : 0;
                // Only the top left corner of the design's box counts; the size comes from the
                // picture. A 100 x 50 picture with a border takes 102 x 52 pixels and starts one
                // pixel in.
                r.right = r.left + picture->second.width + 2 * frame;
                r.bottom = r.top + picture->second.height + 2 * frame;
                // Fills the whole rectangle black; the picture then covers all but the one-pixel
                // frame.
                if (frame) canvas.Fill(r, 0);
                for (int y = 0; y < picture->second.height; ++y) {
                    for (int x = 0; x < picture->second.width; ++x) {
                        canvas.Set(r.left + frame + x, r.top + frame + y, picture->second.at(x, y));
                    }
                }
                own(r, row.name);
                break;
            }
            case glint::ControlKind::Label: {
                const RECT r = ClientPixels(row.box);
                // The label owns its whole box, not just its letters, and does so in both passes.
                own(r, row.name);
                for (int y = std::max(0L, r.top); y < std::min<LONG>(height, r.bottom); ++y) {
                    for (int x = std::max(0L, r.left); x < std::min<LONG>(width, r.right); ++x) {
                        out.inLabel[static_cast<std::size_t>(y * width + x)] = true;
                    }
                }
                if (!text) break;
                // The pixels this label's text changes take its colour, also
                // where boxes overlap.
                const Pixels before = canvas.Read();
                DrawLabel(canvas.dc(), row, dpi);
                const Pixels after = canvas.Read();
                const std::uint32_t ink = TextColour(row.look.foreColour);
                for (std::size_t i = 0; i < after.data.size(); ++i) {
                    if (after.data[i] != before.data[i]) out.ink[i] = ink;
                }
                break;
            }
            default:
                // Other kinds are not painted. Their boxes are only recorded, and Differences
                // skips the pixels inside them.
                out.children.emplace_back(row.name, ClientPixels(row.box));
                break;
        }
    }
}

}  // namespace

void DrawLabelText(HDC dc, const glint::ControlDesign& row, const wchar_t* text, const RECT& box,
                   int dpi) {
    // Declared before state and so destroyed after it: the font must outlive the DC state in which
    // it is selected.
    glint::unique_hfont font = glint::CreateDesignFont(row.look.font, dpi);
    glint::saved_dc state(dc);
    ::SelectObject(dc, font.get());
    ::SetBkMode(dc, TRANSPARENT);
    const std::uint32_t ink = TextColour(row.look.foreColour);
    ::SetTextColor(dc, RGB((ink >> 16) & 0xff, (ink >> 8) & 0xff, ink & 0xff));
    // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter. Left
    // alignment needs no flag, being DrawText's default.
    UINT format = DT_WORDBREAK | DT_NOPREFIX;
    if (row.look.alignment == glint::Alignment::Centre) format |= DT_CENTER;
    if (row.look.alignment == glint::Alignment::Right) format |= DT_RIGHT;
    ::IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    // DrawTextW takes a pointer to a modifiable rectangle, and box is const.
    RECT area = box;
    ::DrawTextW(dc, text, -1, &area, format);
}

InkMask LabelInk(const glint::ControlDesign& label, const std::wstring& text, int room) {
    const RECT box = ClientPixels(label.box);
    // A box 100 pixels wide with a room of 20 gives a mask 140 wide. The text is laid out in that
    // full width, so its lines also break there and not at the box's own edge.
    const int width = box.right - box.left + 2 * room;
    const int height = box.bottom - box.top;
    InkMask mask{width, height, std::vector<bool>(static_cast<std::size_t>(width * height))};
    Canvas canvas(width, height);
    if (!canvas.ok()) {
        ADD_FAILURE() << "no drawing surface of " << width << " x " << height;
        // The mask returned here has the right size but no ink; the failure is already recorded.
        return mask;
    }
    // Paper that the text's colour stands out from.
    const std::uint32_t ink = TextColour(label.look.foreColour);
    const int light = static_cast<int>((ink >> 16) & 0xff) + static_cast<int>((ink >> 8) & 0xff) +
                      static_cast<int>(ink & 0xff);
    // Compares the sum of the three channels with 384. Yellow 0xffff00 sums to 510 and gets black
    // paper; red 0xff0000 sums to 255 and gets white.
    const std::uint32_t paper = light > 3 * 128 ? 0x000000 : 0xffffff;
    canvas.Fill(RECT{0, 0, width, height}, paper);
    ::GdiFlush();
    DrawLabelText(canvas.dc(), label, text.c_str(), RECT{0, 0, width, height}, DisplayDpi());
    const Pixels drawn = canvas.Read();
    for (std::size_t i = 0; i < mask.ink.size(); ++i) {
        mask.ink[i] = NearerTo(drawn.data[i], ink, paper);
    }
    return mask;
}

// The system colour is looked up at each call, so the result follows the current Windows colours.
// Any other value is taken as a COLORREF.
std::uint32_t TextColour(glint::Colour colour) {
    if (colour == glint::kSystemColour) return FromColorref(::GetSysColor(COLOR_BTNTEXT));
    return FromColorref(static_cast<COLORREF>(colour));
}

DesignRendering RenderDesign(std::span<const glint::ControlDesign> rows, int width, int height,
                             const Pixels& tile,
                             const std::map<std::wstring, Pixels>& pictures, int dpi) {
    DesignRendering out;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Both passes write into these maps by index, so they need their full size before the first
    // one.
    out.ink.assign(count, DesignRendering::kNoInk);
    out.inLabel.assign(count, false);
    out.owner.assign(count, L"");
    Canvas canvas(width, height);
    if (!canvas.ok()) {
        ADD_FAILURE() << "no drawing surface of " << width << " x " << height;
        return out;
    }
    DrawControls(canvas, out, rows, width, height, tile, pictures, dpi, false);
    out.backdrop = canvas.Read();
    // The second pass appends every child again; without this each would be listed twice.
    out.children.clear();
    DrawControls(canvas, out, rows, width, height, tile, pictures, dpi, true);
    out.expected = canvas.Read();
    return out;
}

std::string Differences(const Pixels& seen, const DesignRendering& rendering) {
    const Pixels& expected = rendering.expected;
    // Must come first: the loops below use the screen's coordinates to index the rendering's
    // arrays.
    if (seen.width != expected.width || seen.height != expected.height) {
        return "the screen shows " + std::to_string(seen.width) + " x " +
               std::to_string(seen.height) + " pixels, the design " +
               std::to_string(expected.width) + " x " + std::to_string(expected.height);
    }
    const std::uint32_t kept = KeptBits();
    // True where label text changes the pixel in the bits the display keeps. With kept bits
    // 0xf8f8f8, a change from 0x000000 to 0x040404 would not count. Points outside give false, so
    // neighbours can be asked for at the edges.
    auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < expected.width && y < expected.height &&
               ((expected.at(x, y) ^ rendering.backdrop.at(x, y)) & kept) != 0;
    };
    int missing = 0, stray = 0;
    std::string first;
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            const POINT p{x, y};
            bool child = false;
            // PtInRect leaves out the right and bottom edges, which matches how Fill and own treat
            // a rectangle.
            for (const auto& [name, box] : rendering.children) child = child || ::PtInRect(&box, p);
            if (child) continue;
            const std::size_t i = static_cast<std::size_t>(y * seen.width + x);
            const std::uint32_t s = seen.data[i] & kept;
            const std::uint32_t e = expected.data[i] & kept;
            if (s == e) continue;
            const std::uint32_t b = rendering.backdrop.data[i] & kept;
            bool ok = false;
            bool isMissing = false;
            if (inked(x, y)) {
                // A letter belongs here: the screen shows some of it.
                ok = s != b && IsBlendOf(s, b, rendering.ink[i] & kept);
                isMissing = !ok;
            } else if (rendering.inLabel[i]) {
                // Next to a letter its smoothed edge may reach a little further.
                for (int dy = -1; dy <= 1 && !ok; ++dy) {
                    for (int dx = -1; dx <= 1 && !ok; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (!inked(nx, ny)) continue;
                        const std::uint32_t ink =
                            rendering.ink[static_cast<std::size_t>(ny * seen.width + nx)] & kept;
                        ok = IsBlendOf(s, b, ink);
                    }
                }
            }
            if (ok) continue;
            (isMissing ? missing : stray)++;
            // Only the first wrong pixel is described, in row order. The colours printed are the
            // masked ones that were compared.
            if (first.empty()) {
                char text[160];
                // The string from Narrow is a temporary that lasts until this call ends, so its
                // c_str() must not be kept. A long control name is cut to fit the buffer.
                std::snprintf(text, sizeof text, "first at (%d, %d) in %s: %06x, expected %06x", x,
                              y,
                              rendering.owner[i].empty() ? "the backdrop"
                                                         : Narrow(rendering.owner[i]).c_str(),
                              s, e);
                first = text;
            }
        }
    }
    if (!missing && !stray) return "";
    return std::to_string(missing) + " pixels miss their text, " + std::to_string(stray) +
           " show what should not be there; " + first;
}

}  // namespace e2e
