#include "platform/message_box.h"

#include "platform/application.h"

namespace glint {

std::wstring SystemErrorText(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length && buffer) {
        text.assign(buffer, length);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
            text.pop_back();
        }
    }
    if (buffer) ::LocalFree(buffer);
    if (text.empty()) text = L"error " + std::to_wstring(error);
    return text;
}

void ShowError(HWND owner, const std::wstring& what, unsigned long error) {
    std::wstring text = what;
    if (error) text += L"\n\n" + SystemErrorText(error);
    ::MessageBoxW(owner, text.c_str(), Application::Get().Title().c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
}

void ShowNotice(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), Application::Get().Title().c_str(),
                  MB_OK | MB_ICONINFORMATION);
}

}  // namespace glint
