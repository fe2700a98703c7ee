// What the picture viewer's end-to-end tests share: the files they list,
// opening the viewer, reading its list and what its preview box shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glint_process.h"
#include "viewer/frmPicView_design.h"

namespace e2e::viewer {

namespace design = glint::frmPicView_design;

// Colours every display shows exactly, a palette one included.
constexpr std::uint32_t kRed = 0xff0000, kLime = 0x00ff00, kBlue = 0x0000ff, kYellow = 0xffff00,
                        kMagenta = 0xff00ff;

// Writes a file whatever its name, con.bmp included; a failure fails the test.
void WriteBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
// A 640 x 480 24-bit capture with four quadrants: red, lime / blue, yellow.
std::vector<std::uint8_t> QuadrantsFile();
// A small 8-bit file of one colour (0x00RRGGBB).
std::vector<std::uint8_t> OneColourFile(std::uint32_t colour);
inline std::vector<std::uint8_t> MagentaFile() { return OneColourFile(kMagenta); }

// View, Picture Viewer, with the keyboard; the viewer shown and painted, its
// list holding `listed` names, or null. The list fills from the top after
// the window opens, so it is complete once it holds as many names as the
// test made files for it (a name it should not hold shows as a wrong one).
HWND OpenViewer(const Glint& glint, std::size_t listed);
// Waits until the viewer's list holds `listed` names.
bool Listed(HWND viewer, std::size_t listed);
HWND List(HWND viewer);
std::vector<std::wstring> Entries(HWND viewer);
int Selected(HWND viewer);
// Selects entry `index` with the keyboard, as a user moving down the list.
void Select(HWND viewer, int index);
// The preview box on the screen, border included, at its size from the
// first selection on (or its first size).
RECT PreviewOnScreen(HWND viewer, bool first = false);
// Whether the preview shows the quadrants picture.
bool ShowsQuadrants(HWND viewer);
// Whether every pixel inside the preview's border is `colour` (0x00RRGGBB),
// in the bits the display keeps.
bool ShowsOnly(HWND viewer, std::uint32_t colour);
// What the preview looks like with the text shown in it.
Pixels MessageAsDrawn(const std::wstring& text, int width, int height);
// Whether the preview shows exactly `text`; `differ` says how far off.
bool ShowsMessage(HWND viewer, const std::wstring& text, std::string& differ);

}  // namespace e2e::viewer
