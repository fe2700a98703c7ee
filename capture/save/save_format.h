// The format captures are saved in: the .bmp file the program has always
// written, or a .png file. Kept in the settings as REG_SZ `SaveFormat`.
// Portable: no Win32 here.
#pragma once

#include <string_view>

namespace glint {

enum class SaveFormat { Bmp, Png };

inline constexpr std::wstring_view kKeySaveFormat = L"SaveFormat";
inline constexpr SaveFormat kDefaultSaveFormat = SaveFormat::Bmp;

// "BMP" or "PNG", exactly; any other text, or none, is the default.
SaveFormat SaveFormatFromSetting(std::wstring_view stored);
// The text stored for the format: "BMP" or "PNG".
std::wstring_view SaveFormatText(SaveFormat format);
// The extension the format's files are named with, dot included.
std::wstring_view SaveFormatExtension(SaveFormat format);

}  // namespace glint
