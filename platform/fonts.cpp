#include "platform/fonts.h"

#include <cwchar>
#include <string_view>

#include "platform/twips.h"

namespace glint {

namespace {

unique_hfont MakeFont(const FontStyle& style, int pixelHeight) {
    LOGFONTW font{};
    // A negative height asks for the character height, which is what a point size means.
    font.lfHeight = -pixelHeight;
    font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    std::wcsncpy(font.lfFaceName, style.face, LF_FACESIZE - 1);
    return unique_hfont(::CreateFontIndirectW(&font));
}

// A line of the program's own texts, and its width in MS Sans Serif at a
// character height of 11 pixels (8.25 points at 96 dpi), regular and bold,
// as measured with the font's bitmap faces. Other sizes scale with the height.
constexpr std::wstring_view kSample = L"The Bramblegate Screenshot Utility";
constexpr double kSampleWidthPerPixel[2] = {166.0 / 11, 200.0 / 11};

struct Measured {
    bool sameFace = false;
    int sampleWidth = 0;
};

Measured Measure(HDC dc, HFONT font, const wchar_t* face) {
    Measured result;
    select_guard selected(dc, font);
    wchar_t given[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, given);
    result.sameFace = ::lstrcmpiW(given, face) == 0;
    SIZE size{};
    if (::GetTextExtentPoint32W(dc, kSample.data(), static_cast<int>(kSample.size()), &size)) {
        result.sampleWidth = size.cx;
    }
    return result;
}

}  // namespace

unique_hfont CreateDesignFont(const FontStyle& style, int dpi) {
    const int height = PointsToPixels(style.points, dpi);
    unique_hfont font = MakeFont(style, height);
    unique_hdc dc(::CreateCompatibleDC(nullptr));
    if (!font || !dc) return font;
    const Measured asked = Measure(dc.get(), font.get(), style.face);
    if (asked.sameFace) return font;
    // A substitute: the largest height, down to two thirds of the one asked
    // for, at which it is no wider than the designed face.
    const double limit = kSampleWidthPerPixel[style.bold ? 1 : 0] * style.points * dpi / 72.0;
    const int smallest = (height * 2 + 2) / 3;
    for (int pixels = height; pixels >= smallest; --pixels) {
        unique_hfont candidate = pixels == height ? std::move(font) : MakeFont(style, pixels);
        if (!candidate) break;
        if (pixels == smallest ||
            Measure(dc.get(), candidate.get(), style.face).sampleWidth <= limit) {
            return candidate;
        }
    }
    return MakeFont(style, height);
}

}  // namespace glint
