#include "platform/message_box.h"

#include "platform/application.h"
#include "platform/handles.h"
#include "platform/message_fit.h"

namespace glint {

std::wstring SystemErrorText(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length && buffer) {
        text.assign(buffer, length);
        while (!text.empty() &&
               (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
            text.pop_back();
        }
    }
    if (buffer) ::LocalFree(buffer);
    if (text.empty()) text = L"error " + std::to_wstring(error);
    return text;
}

namespace {

// The text as it fits within the work area in the message box's own font:
// the box grows with its widest line, and a name without spaces is one line.
std::wstring FittedToScreen(const std::wstring& text) {
    RECT work{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return text;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return text;
    window_dc screen(nullptr);
    unique_hfont font(::CreateFontIndirectW(&metrics.lfMessageFont));
    if (!screen || !font) return text;
    select_guard selected(screen.get(), font.get());
    TEXTMETRICW textMetrics{};
    ::GetTextMetricsW(screen.get(), &textMetrics);
    const int lineHeight = textMetrics.tmHeight > 0 ? textMetrics.tmHeight : 16;
    // Room beside the text for the icon, the margins and the frame, and
    // below it for the title bar and the OK button, with some to spare.
    const int maxWidth = (work.right - work.left) * 3 / 5;
    const int maxLines = ((work.bottom - work.top) * 3 / 4 - 120) / lineHeight;
    return FitMessage(text, maxWidth, maxLines, [&](std::wstring_view piece) {
        SIZE size{};
        ::GetTextExtentPoint32W(screen.get(), piece.data(), static_cast<int>(piece.size()), &size);
        return static_cast<int>(size.cx);
    });
}

void Show(HWND owner, const std::wstring& text, UINT icon) {
    const std::wstring fitted = FittedToScreen(text);
    ::MessageBoxW(owner, fitted.c_str(), Application::Get().Title().c_str(), MB_OK | icon);
}

}  // namespace

void ShowError(HWND owner, const std::wstring& what, unsigned long error) {
    std::wstring text = what;
    if (error) text += L"\n\n" + SystemErrorText(error);
    Show(owner, text, MB_ICONEXCLAMATION);
}

void ShowNotice(HWND owner, const std::wstring& text) { Show(owner, text, MB_ICONINFORMATION); }

}  // namespace glint
