#include "app/settings_keys.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace glint {

std::wstring GeometryText(float twips) {
    if (!std::isfinite(twips)) return L"0";
    const double value = twips;
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        const auto whole = static_cast<long long>(value);
        return std::to_wstring(whole);
    }
    // Seven significant digits is what a single-precision number holds.
    // Digits before the point, negative for leading zeros after it.
    const int intDigits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    const int decimals = intDigits >= 7 ? 0 : 7 - intDigits;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return std::wstring(text.begin(), text.end());
}

}  // namespace glint
