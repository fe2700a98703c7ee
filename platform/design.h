// A window's design as data: the window's own properties and a table of its
// controls, one row a control, in creation order. Forms build themselves from
// these tables, and the tests read positions and texts from the same rows.
// Portable: no Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace glint {

// 0x00BBGGRR, the layout of a Win32 COLORREF.
using Colour = std::uint32_t;
// The system's own colour for the part (button face, button text).
inline constexpr Colour kSystemColour = 0xFFFFFFFFu;

constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Colour{red} | (Colour{green} << 8) | (Colour{blue} << 16);
}

inline constexpr Colour kYellow = Rgb(255, 255, 0);
inline constexpr Colour kBlack = Rgb(0, 0, 0);
inline constexpr Colour kTeal = Rgb(0, 128, 128);

struct FontStyle {
    const wchar_t* face = L"MS Sans Serif";
    double points = 8.25;
    bool bold = false;
};

inline constexpr FontStyle kDefaultFont{};

// Twips, 1/1440 inch, relative to the window's client area.
struct TwipRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// A line runs from (left, top) to (left + width, top + height).
constexpr TwipRect LineFromTo(double x1, double y1, double x2, double y2) {
    return TwipRect{x1, y1, x2 - x1, y2 - y1};
}

enum class ControlKind {
    Label,          // windowless text
    ImageBox,       // windowless picture
    Line,           // windowless line
    CommandButton,  // child window
    TextBox,        // child window, single line
    FileListBox,    // child window listing files that match a pattern
    HotkeyBox,      // child window, the system's hotkey control: shows the keys pressed in it
};

enum class Alignment { Left, Centre, Right };

// What a row sets beyond kind, name, place, caption and tab place; each field
// applies to the kinds named beside it and is ignored by the others.
struct ControlLook {
    FontStyle font = kDefaultFont;          // labels
    Colour foreColour = kSystemColour;      // labels' text, lines
    Colour backColour = kSystemColour;      // opaque labels
    Alignment alignment = Alignment::Left;  // labels
    bool opaque = false;   // labels: the back colour behind the text, else the backdrop shows
    bool visible = true;   // windowless controls
    bool stretch = false;  // image boxes: scale the picture to the box, else the box takes its size
    bool border = false;   // image boxes: a thin single-line border
    bool graphical = false;           // buttons: the program icon above the caption
    bool isDefault = false;           // buttons: Enter presses it
    bool isCancel = false;            // buttons: Esc presses it
    int lineWidth = 1;                // lines, in pixels
    const wchar_t* pattern = L"*.*";  // file lists
};

// No place in the tab order: the control takes no keyboard focus.
inline constexpr int kNoTab = -1;

struct ControlDesign {
    ControlKind kind;
    const wchar_t* name;
    TwipRect box;  // left, top, width, height; see LineFromTo for lines
    const wchar_t* caption = L"";
    int tab = kNoTab;
    ControlLook look = {};
};

enum class FrameStyle {
    FixedSingle,  // thin fixed border, caption, system menu
    FixedDialog,  // dialog frame, caption, system menu
};

enum class Placement {
    Explicit,       // client area's top-left corner at clientLeft, clientTop
    CentreScreen,   // centred on the screen
    SystemDefault,  // wherever the system puts a new window
};

struct FormDesign {
    const wchar_t* name;  // the form's name, also its window class
    const wchar_t* caption;
    double clientWidth;   // twips
    double clientHeight;  // twips
    FrameStyle frame = FrameStyle::FixedSingle;
    Placement placement = Placement::SystemDefault;
    double clientLeft = 0;  // twips from the screen's edges, for Placement::Explicit
    double clientTop = 0;
    bool showInTaskbar = true;
    // On: the whole client area is repainted on every paint and child windows
    // are clipped out. Off: only the exposed part is painted and children
    // repaint themselves over it.
    bool clipControls = true;
    Colour backColour = kSystemColour;
    std::span<const ControlDesign> controls = {};
};

// The row of the named control. In a constant expression a name the table
// lacks does not compile.
constexpr const ControlDesign& ControlNamed(std::span<const ControlDesign> controls,
                                            std::wstring_view name) {
    for (const ControlDesign& row : controls) {
        if (row.name && name == row.name) return row;
    }
    throw std::invalid_argument("the design has no control of that name");
}

// Indices of the rows that take the focus, in tab order; rows with the same
// place keep their table order.
std::vector<std::size_t> TabOrder(std::span<const ControlDesign> controls);

}  // namespace glint
