/*
 * Supplies both sides of a pixel comparison: the colours a window ought to show, and the ones
 * found on the screen. Expected pictures come from resources in Glint.exe, the tile by way of a
 * decoded copy on disk that is matched to the resource by size and CRC-32. Screen rectangles
 * become ink masks through a caller's colour test, and masks can then be measured, cut into
 * columns or compared. Colours are packed as 0x00RRGGBB throughout. The mask of kept display bits
 * is worked out on first use and shared by later calls.
 */
#include "window_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <span>
#include <string>

#include "glint_process.h"
#include "platform/twips.h"
#include "resource_ids.h"

namespace e2e {

namespace {

std::uint32_t Crc32(std::span<const std::uint8_t> data) {
    std::uint32_t crc = 0xffffffffu;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The tile resource's size and CRC-32, as Glint.exe carries it.
std::optional<std::pair<std::size_t, std::uint32_t>> TileResource() {
    const std::wstring exe = ProgramDirectory() + L"\\Glint.exe";
    // Mapped as data, the program's resources can be read without running any of its code.
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<std::pair<std::size_t, std::uint32_t>> found;
    if (HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_TILE_GIF), RT_RCDATA)) {
        const auto* data =
            static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, resource)));
        const DWORD size = ::SizeofResource(module, resource);
        // The checksum has to be taken here, while the module is still loaded: `data` points into
        // its mapping.
        if (data) found.emplace(size, Crc32(std::span(data, size)));
    }
    ::FreeLibrary(module);
    return found;
}

}  // namespace

std::optional<Pixels> ShippedTile() {
    const auto resource = TileResource();
    if (!resource) {
        ADD_FAILURE() << "Glint.exe carries no backdrop tile";
        return std::nullopt;
    }
    const std::wstring path = ProgramDirectory() + L"\\tile-expected.ppm";
    std::ifstream in(path.c_str(), std::ios::binary);
    // The header is read word by word, so its comment line must hold exactly a lone "#", a source
    // name without spaces, the size, a word, another word and the CRC in hexadecimal.
    std::string magic, comment, source, bytesWord, crcWord, crcText;
    std::size_t size = 0;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> comment >> source >> size >> bytesWord >> crcWord >> crcText >> width >> height >>
        maximum;
    in.get();  // the one white-space character before the pixels
    if (!in || magic != "P6" || comment != "#" || maximum != 255 || width <= 0 || height <= 0) {
        ADD_FAILURE() << Narrow(path) << " is missing or not the tile as Pillow decoded it "
                         "(the build writes it with Python and Pillow)";
        return std::nullopt;
    }
    if (size != resource->first || std::stoul(crcText, nullptr, 16) != resource->second) {
        ADD_FAILURE() << "the decoded tile is not the one Glint.exe carries: rebuild";
        return std::nullopt;
    }
    Pixels tile{width, height, {}};
    std::vector<char> rgb(static_cast<std::size_t>(width * height * 3));
    if (!in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) {
        ADD_FAILURE() << Narrow(path) << " ends before its pixels do";
        return std::nullopt;
    }
    // Each `char` goes through `std::uint8_t` first: where `char` is signed, a byte such as 0xff
    // would otherwise widen to 0xffffffff and spill into the other channels.
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        tile.data.push_back((std::uint32_t{static_cast<std::uint8_t>(rgb[i])} << 16) |
                            (std::uint32_t{static_cast<std::uint8_t>(rgb[i + 1])} << 8) |
                            static_cast<std::uint8_t>(rgb[i + 2]));
    }
    return tile;
}

namespace {

// An 8-bit bitmap resource: the file without its 14-byte file header, that
// is the info header, the colour table, then the rows from the bottom up.
std::optional<Pixels> Decode8BitBitmap(std::span<const std::uint8_t> bytes) {
    BITMAPINFOHEADER header{};
    if (bytes.size() < sizeof header) return std::nullopt;
    std::memcpy(&header, bytes.data(), sizeof header);
    // A positive height means rows stored from the bottom up, the one order the loop below
    // handles; top-down bitmaps have a negative height and are refused.
    if (header.biBitCount != 8 || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight <= 0 || header.biClrUsed > 256) {
        return std::nullopt;
    }
    // Zero in `biClrUsed` stands for the full table of 256 colours.
    const std::size_t colours = header.biClrUsed ? header.biClrUsed : 256;
    // Rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8.
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) + 3) & ~std::size_t{3};
    const std::size_t first = header.biSize + colours * 4;
    if (bytes.size() < first + stride * static_cast<std::size_t>(header.biHeight)) {
        return std::nullopt;
    }
    Pixels pixels;
    pixels.width = header.biWidth;
    pixels.height = header.biHeight;
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* row =
            bytes.data() + first + stride * static_cast<std::size_t>(pixels.height - 1 - y);
        for (int x = 0; x < pixels.width; ++x) {
            // An index past the colour table would take pixel bytes for a colour, so the whole
            // picture is refused.
            if (row[x] >= colours) return std::nullopt;
            // Table entries are stored blue, green, red, reserved, hence red from `quad[2]`.
            const std::uint8_t* quad = bytes.data() + header.biSize + std::size_t{row[x]} * 4;
            pixels.data.push_back((std::uint32_t{quad[2]} << 16) | (std::uint32_t{quad[1]} << 8) |
                                  quad[0]);
        }
    }
    return pixels;
}

}  // namespace

// Unlike ShippedTile, this adds no test failure when it comes back empty; the caller has to check.
std::optional<Pixels> ShippedBanner() {
    const std::wstring exe = ProgramDirectory() + L"\\Glint.exe";
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<Pixels> banner;
    if (HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_BANNER_BMP), RT_BITMAP)) {
        const auto* data =
            static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, found)));
        if (data) banner = Decode8BitBitmap(std::span(data, ::SizeofResource(module, found)));
    }
    ::FreeLibrary(module);
    return banner;
}

// The tile repeats by remainder: with a width of 64, x = 70 reads column 6. Coordinates must not
// be negative, since `%` keeps the sign. The result is masked, so a screen pixel needs the same
// KeptBits mask before the two are compared.
std::uint32_t TileColourAt(const Pixels& tile, int x, int y) {
    return tile.at(x % tile.width, y % tile.height) & KeptBits();
}

std::uint32_t KeptBits() {
    // The depth is asked for once per process; a change of display mode during the run is not
    // picked up.
    static const std::uint32_t kept = DisplayDepth() == 16 ? 0xf8f8f8 : 0xffffff;
    return kept;
}

// Channels are judged separately and the bounds count as inside, so between black and white every
// colour passes.
bool IsBlendOf(std::uint32_t seen, std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const auto s = (seen >> shift) & 0xff, x = (a >> shift) & 0xff, y = (b >> shift) & 0xff;
        if (s < std::min(x, y) || s > std::max(x, y)) return false;
    }
    return true;
}

// Width and height are converted by themselves and added to the converted corner, so the right
// edge can differ by a pixel from converting `left + width` in one go.
RECT ClientPixels(const glint::TwipRect& box) {
    const int dpi = DisplayDpi();
    const int left = glint::TwipsToPixels(box.left, dpi);
    const int top = glint::TwipsToPixels(box.top, dpi);
    return RECT{left, top, left + glint::TwipsToPixels(box.width, dpi),
                top + glint::TwipsToPixels(box.height, dpi)};
}

RECT ClientOnScreen(HWND window) {
    // A RECT is laid out as two POINTs, so both corners are mapped in one call; the null target
    // means screen coordinates.
    RECT rect{};
    ::GetClientRect(window, &rect);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int InkMask::Count() const { return static_cast<int>(std::count(ink.begin(), ink.end(), true)); }

int InkMask::Left() const {
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (ink[static_cast<std::size_t>(y * width + x)]) return x;
        }
    }
    return -1;
}

int InkMask::Right() const {
    for (int x = width - 1; x >= 0; --x) {
        for (int y = 0; y < height; ++y) {
            if (ink[static_cast<std::size_t>(y * width + x)]) return x;
        }
    }
    return -1;
}

// Columns outside the mask come out blank, so the part keeps the width asked for: from a mask 10
// wide, `left` 8 and 4 columns give columns 8 and 9, then two blank ones.
InkMask InkMask::Columns(int left, int columns) const {
    InkMask part{columns, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = left; x < left + columns; ++x) {
            // The range test must come before the lookup, or an `x` past the edge would read a
            // neighbouring row's pixel.
            part.ink.push_back(x >= 0 && x < width && ink[static_cast<std::size_t>(y * width + x)]);
        }
    }
    return part;
}

// Compares sums of squared channel differences, and a tie counts as paper. For 0x808080 with black
// ink on white paper, 3 * 128² = 49152 is more than 3 * 127² = 48387, so it is paper.
bool NearerTo(std::uint32_t seen, std::uint32_t ink, std::uint32_t paper) {
    auto distance = [seen](std::uint32_t colour) {
        int sum = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = static_cast<int>((seen >> shift) & 0xff) -
                          static_cast<int>((colour >> shift) & 0xff);
            sum += d * d;
        }
        return sum;
    };
    return distance(ink) < distance(paper);
}

// A COLORREF keeps red in its lowest byte, so the channels are repacked in the opposite order.
std::uint32_t SystemColour(int index) {
    const COLORREF colour = ::GetSysColor(index);
    return (std::uint32_t{GetRValue(colour)} << 16) | (std::uint32_t{GetGValue(colour)} << 8) |
           GetBValue(colour);
}

// The mask takes its size from the grabbed pixels and keeps their order, which is what lets Left,
// Right and Columns index it as `y * width + x`.
InkMask ScreenInk(const RECT& rect, const std::function<bool(std::uint32_t)>& isInk) {
    const Pixels pixels = GrabScreen(rect);
    InkMask mask{pixels.width, pixels.height, {}};
    for (std::uint32_t p : pixels.data) mask.ink.push_back(isInk(p));
    return mask;
}

}  // namespace e2e
