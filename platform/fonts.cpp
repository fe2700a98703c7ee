#include "platform/fonts.h"

#include <cwchar>

#include "platform/twips.h"

namespace glint {

unique_hfont CreateFontFromSpec(const FontSpec& spec, int dpi) {
    LOGFONTW font{};
    // A negative height asks for the character height, which is what a point size means.
    font.lfHeight = -PointsToPixels(spec.points, dpi);
    font.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    std::wcsncpy(font.lfFaceName, spec.face, LF_FACESIZE - 1);
    return unique_hfont(::CreateFontIndirectW(&font));
}

}  // namespace glint
