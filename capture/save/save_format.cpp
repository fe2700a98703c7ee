/*
 * Turns a format into its settings text or file extension; reading a setting compares against that
 * same text, so PNG is written and recognised alike.
 */
#include "capture/save/save_format.h"

#include "capture/capture_naming.h"

namespace glint {

SaveFormat SaveFormatFromSetting(std::wstring_view stored) {
    if (stored == SaveFormatText(SaveFormat::Png)) return SaveFormat::Png;
    return kDefaultSaveFormat;
}

std::wstring_view SaveFormatText(SaveFormat format) {
    return format == SaveFormat::Png ? L"PNG" : L"BMP";
}

std::wstring_view SaveFormatExtension(SaveFormat format) {
    return format == SaveFormat::Png ? kPngExtension : kBmpExtension;
}

}  // namespace glint
