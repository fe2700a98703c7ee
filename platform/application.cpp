#include "platform/application.h"

#include "platform/form.h"
#include "platform/window_class.h"

namespace glint {

Application& Application::Get() {
    static Application application;
    return application;
}

void Application::Initialise(HINSTANCE instance, std::wstring title, int iconId) {
    instance_ = instance;
    iconId_ = iconId;
    title_ = std::move(title);
    {
        window_dc screen(nullptr);
        if (screen) dpi_ = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
        if (dpi_ <= 0) dpi_ = 96;
    }
    // The button picture is the icon at its own 32 x 32 pixels, whatever the DPI.
    unique_hicon picture(static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
    iconPicture_ = Picture::FromIcon(std::move(picture), 32, 32);
}

namespace {

HICON LoadIconOfSize(HINSTANCE instance, int id, int widthMetric, int heightMetric) {
    return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                           ::GetSystemMetrics(widthMetric),
                                           ::GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
}

}  // namespace

// Loaded when a window first asks, after its first paint; they live as long
// as the process.
HICON Application::LargeIcon() {
    if (!largeIcon_) largeIcon_ = LoadIconOfSize(instance_, iconId_, SM_CXICON, SM_CYICON);
    return largeIcon_;
}

HICON Application::SmallIcon() {
    if (!smallIcon_) smallIcon_ = LoadIconOfSize(instance_, iconId_, SM_CXSMICON, SM_CYSMICON);
    return smallIcon_;
}

void Application::DeleteLater(std::unique_ptr<Form> form) {
    if (form) closed_.push_back(std::move(form));
}

HWND Application::ParkingOwner() {
    if (parkingOwner_) return parkingOwner_;
    static constexpr wchar_t kClass[] = L"GlintParkingOwner";
    RegisterWindowClass(instance_, kClass, ::DefWindowProcW);
    parkingOwner_ = ::CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      instance_, nullptr);
    return parkingOwner_;
}

void Application::Dispatch(MSG& message) {
    HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    Form* form = nullptr;
    for (Form* open : openWindows_.windows()) {
        if (open->hwnd() == root) form = open;
    }
    if (form) {
        if (form->Accelerators() && ::TranslateAcceleratorW(root, form->Accelerators(), &message)) {
            return;
        }
        // Tab, Enter and Esc move focus and press the default and cancel
        // buttons, as in a dialog.
        if (::IsDialogMessageW(root, &message)) return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

int Application::Run() {
    MSG message{};
    while (true) {
        // Out of every handler here, so closed forms can go.
        closed_.clear();
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        Dispatch(message);
    }
    closed_.clear();
    if (parkingOwner_) ::DestroyWindow(parkingOwner_);
    return static_cast<int>(message.wParam);
}

void Application::DoEvents() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the main loop, which ends on it.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

}  // namespace glint
