/*
 * Reads, writes and deletes text values in the current user's registry hive, and words the message
 * for a failed save. Each call builds its key path afresh and opens what it needs, so no handle is
 * kept between calls. Reading falls back to the caller's default on failure, while writing and
 * deleting hand back the system error code.
 */
#include "platform/settings_store.h"

#include <windows.h>

#include <vector>

#include "platform/handles.h"

namespace glint {

namespace {

std::wstring KeyPath(std::wstring_view application, std::wstring_view section) {
    std::wstring path = L"Software\\";
    path.append(application);
    path.push_back(L'\\');
    path.append(section);
    return path;
}

}  // namespace

std::wstring SettingsKeyText(SettingsPlace place) {
    return L"HKEY_CURRENT_USER\\" + KeyPath(place.application, place.section);
}

std::wstring ReadSetting(SettingsPlace place, std::wstring_view key,
                         std::wstring_view defaultText) {
    const std::wstring path = KeyPath(place.application, place.section);
    // A string_view need not end in a terminator, which the registry call needs, so the name is
    // copied into a string.
    const std::wstring name(key);
    // The value can change size between the two calls when another copy of the
    // program writes it; try again a few times rather than read a torn value.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD bytes = 0;
        LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(),
                                        RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
        if (status != ERROR_SUCCESS) return std::wstring(defaultText);
        // Room for a terminator the stored string may lack, and an odd byte.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2, L'\0');
        // Goes in as the buffer's capacity in bytes and comes back as the bytes stored. If the
        // first call reported 6 bytes, the buffer has 6 / 2 + 2 = 5 characters and 10 bytes are
        // offered.
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = ::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ,
                                nullptr, buffer.data(), &size);
        // The value grew after it was measured, so measure again; after four such rounds the
        // default is returned.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return std::wstring(defaultText);
        std::size_t length = size / sizeof(wchar_t);
        if (length > buffer.size()) length = buffer.size();
        std::wstring text(buffer.data(), length);
        // The returned size counts the terminator, which would otherwise stay inside the string
        // and make it compare unequal to the same text.
        const std::size_t end = text.find(L'\0');
        if (end != std::wstring::npos) text.resize(end);
        return text;
    }
    return std::wstring(defaultText);
}

unsigned long WriteSetting(SettingsPlace place, std::wstring_view key, std::wstring_view text) {
    HKEY raw = nullptr;
    LSTATUS status =
        ::RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath(place.application, place.section).c_str(), 0,
                          nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &raw, nullptr);
    if (status != ERROR_SUCCESS) return static_cast<unsigned long>(status);
    unique_hkey settings(raw);
    const std::wstring name(key);
    const std::wstring value(text);
    // The stored size includes the terminator: "abc" takes (3 + 1) * 2 = 8 bytes.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    status = ::RegSetValueExW(settings.get(), name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    return static_cast<unsigned long>(status);
}

std::wstring NotStoredText(std::wstring_view what, std::wstring_view holdsNow) {
    std::wstring text(what);
    if (!holdsNow.empty()) {
        text += L" ";
        text += holdsNow;
        text += L", but it";
    }
    return text + L" could not be saved for the next start.";
}

unsigned long DeleteSetting(SettingsPlace place, std::wstring_view key) {
    HKEY raw = nullptr;
    LSTATUS status =
        ::RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(place.application, place.section).c_str(), 0,
                        KEY_SET_VALUE, &raw);
    // Without the key there is no value to remove, which counts as success.
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return static_cast<unsigned long>(status);
    unique_hkey settings(raw);
    status = ::RegDeleteValueW(settings.get(), std::wstring(key).c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<unsigned long>(status);
}

}  // namespace glint
