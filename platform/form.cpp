/*
 * Builds a window and its controls from a design table and answers that window's messages. The
 * constructor makes only the control objects; Create then makes the window, corrects its size,
 * makes the child windows and calls Form_Load. WindowProc ties window and object together through
 * the window's user data from WM_NCCREATE to WM_NCDESTROY and passes the messages between to
 * HandleMessage. Windowless controls are drawn by PaintTo and found under the mouse by HitTest,
 * while child controls have windows of their own and report through WM_COMMAND and WM_DRAWITEM.
 * hwnd_ is null while there is no window, and many methods test it first.
 */
#include "platform/form.h"

#include <windowsx.h>

#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "platform/window_class.h"

namespace glint {

namespace {

bool RegisterFormClass(const wchar_t* name, WNDPROC proc) {
    WindowClassLook look;
    // Double-clicks reach the form so a windowless label can answer them.
    look.style = CS_DBLCLKS;
    // No icons here: each window is given them after its first paint.
    // No brush: the paint routine fills the back colour itself.
    return RegisterWindowClass(Application::Get().Instance(), name, proc, look);
}

DWORD StyleFor(const FormDesign& design) {
    DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
    style |= design.frame == FrameStyle::FixedDialog ? WS_DLGFRAME : WS_BORDER;
    // With this style the form's painting stays out of its children's areas; without it
    // OnPaintMessage has to make the children repaint.
    if (design.clipControls) style |= WS_CLIPCHILDREN;
    return style;
}

DWORD ExStyleFor(const FormDesign& design) {
    DWORD exStyle = WS_EX_WINDOWEDGE;
    if (design.frame == FrameStyle::FixedDialog) exStyle |= WS_EX_DLGMODALFRAME;
    if (design.showInTaskbar) exStyle |= WS_EX_APPWINDOW;
    return exStyle;
}

// Gives null for a kind not listed here. The constructor still stores that null, so the rows after
// it keep their index.
std::unique_ptr<Control> MakeControl(const ControlDesign& row) {
    switch (row.kind) {
        case ControlKind::Label:
            return std::make_unique<Label>(row);
        case ControlKind::ImageBox:
            return std::make_unique<ImageBox>(row);
        case ControlKind::Line:
            return std::make_unique<LineControl>(row);
        case ControlKind::CommandButton:
            return std::make_unique<CommandButton>(
                row, row.look.graphical ? Application::Get().IconPicture() : nullptr);
        case ControlKind::TextBox:
            return std::make_unique<TextBox>(row);
        case ControlKind::FileListBox:
            return std::make_unique<FileListBox>(row);
        case ControlKind::HotkeyBox:
            return std::make_unique<HotkeyBox>(row);
    }
    return nullptr;
}

std::wstring Quoted(const wchar_t* text) { return L"\"" + std::wstring(text ? text : L"") + L"\""; }

}  // namespace

// Makes no windows yet. controls_ owns the objects, while windowless_ and children_ hold plain
// pointers to them; these stay valid because moving a unique_ptr does not move what it points to.
Form::Form(const FormDesign& design) : design_(design) {
    for (const ControlDesign& row : design.controls) {
        std::unique_ptr<Control> control = MakeControl(row);
        if (auto* windowless = dynamic_cast<WindowlessControl*>(control.get())) {
            windowless->form_ = this;
            windowless_.push_back(windowless);
        } else if (auto* child = dynamic_cast<ChildControl*>(control.get())) {
            child->id_ = nextChildId_++;
            children_.push_back(child);
        }
        // Kept at the row's index, so the form's members bind by index.
        controls_.push_back(std::move(control));
    }
}

Form::~Form() {
    // With the user data cleared, WindowProc finds no form and leaves the closing messages to the
    // system, so neither onDestroyed nor the quit message of OnDestroyed comes from this path.
    if (hwnd_) {
        // Torn down from outside its own closing (the program is ending):
        // leave the list of open windows first, so nothing reads this form
        // again, then take the window down without it.
        Application::Get().OpenWindows().Closed(this);
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
}

// Takes over the menu: until the window exists, a failure frees it with the argument. Calling this
// again while the window is open succeeds and changes nothing.
bool Form::Create(unique_hmenu menu) {
    if (hwnd_) return true;
    const std::wstring what = L"The window " + Quoted(design_.caption) + L" could not be opened";
    if (!RegisterFormClass(design_.name, &Form::WindowProc)) {
        ShowError(nullptr, what + L".", ::GetLastError());
        return false;
    }
    const DWORD style = StyleFor(design_);
    const DWORD exStyle = ExStyleFor(design_);
    // An owned window gets no taskbar button by itself, so a form that should not show there is
    // given an owner.
    HWND owner = design_.showInTaskbar ? nullptr : Application::Get().ParkingOwner();
    const bool hasMenu = static_cast<bool>(menu);
    // Created where and as large as it will be, so the system places it once.
    const WindowPlace placed = DesignedPlacement(style, exStyle, hasMenu);
    // The last argument, this, reaches WindowProc in WM_NCCREATE, so hwnd_ is set before
    // CreateWindowExW returns and messages sent during creation already find the form. Without a
    // designed position the system chooses place and size, and PlaceWindow then sets only the
    // size.
    HWND hwnd =
        ::CreateWindowExW(exStyle, design_.name, design_.caption, style,
                          placed.positioned ? placed.rect.left : CW_USEDEFAULT,
                          placed.positioned ? placed.rect.top : CW_USEDEFAULT,
                          placed.positioned ? placed.rect.right - placed.rect.left : CW_USEDEFAULT,
                          placed.positioned ? placed.rect.bottom - placed.rect.top : CW_USEDEFAULT,
                          owner, menu.get(), Application::Get().Instance(), this);
    if (!hwnd) {
        ShowError(nullptr, what + L".", ::GetLastError());
        return false;
    }
    // The window destroys its menu bar with itself.
    static_cast<void>(menu.release());
    PlaceWindow(placed);
    defaultFont_ = CreateDesignFont(kDefaultFont, Dpi());
    if (!CreateChildren()) {
        // Told before the window goes: the last window going ends the message
        // loop, and the message box with it.
        ShowError(nullptr, what + L": one of its controls could not be made.", ::GetLastError());
        ::DestroyWindow(hwnd);
        return false;
    }
    // Runs with every child window made and the form at its final size, but not yet visible:
    // StyleFor leaves out WS_VISIBLE, and Show displays the window.
    Form_Load();
    return true;
}

bool Form::CreateChildren() {
    // The last error is cleared before each child, so the code Create reports on failure is not
    // left over from an earlier call.
    for (ChildControl* child : children_) {
        ::SetLastError(0);
        if (!child->CreateWindowFor(*this)) return false;
    }
    // The tab order is the order of the child windows: put them in the order
    // of the table's tab column.
    HWND previous = HWND_TOP;
    // Each child goes directly behind the one before it. If the order gives rows 4 and then 2, row
    // 4 goes to the top and row 2 right after it. A row without a child window matches nothing and
    // is passed over.
    for (std::size_t row : TabOrder(design_.controls)) {
        for (ChildControl* child : children_) {
            // Compared by address, not by content, so two rows with equal values are still told
            // apart.
            if (&child->Design() != &design_.controls[row]) continue;
            ::SetWindowPos(child->hwnd(), previous, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            previous = child->hwnd();
        }
    }
    return true;
}

// Works out the outer rectangle from the designed client size. Unless positioned is set, only the
// width and height count, and the callers ignore the origin.
Form::WindowPlace Form::DesignedPlacement(DWORD style, DWORD exStyle, bool hasMenu) const {
    const FormDesign& design = design_;
    const int clientWidth = ToPixels(design.clientWidth);
    const int clientHeight = ToPixels(design.clientHeight);
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, style, hasMenu, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    WindowPlace placed;
    placed.rect = RECT{0, 0, width, height};
    if (design.placement == Placement::Explicit) {
        // The adjusted frame starts at negative offsets, so adding them moves from the client
        // corner to the window corner. If the frame comes out as {-3, -26, 403, 303} for a 400 by
        // 300 client area, the window is 406 by 329, and a client left of 100 pixels puts the
        // window at 97.
        const int x = ToPixels(design.clientLeft) + frame.left;
        const int y = ToPixels(design.clientTop) + frame.top;
        placed.rect = RECT{x, y, x + width, y + height};
        placed.positioned = true;
    } else if (design.placement == Placement::CentreScreen) {
        // The work area leaves out the taskbar. With a work area from 0 to 1920 and a window 406
        // wide, x is (1920 - 406) / 2 = 757.
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const int x = work.left + (work.right - work.left - width) / 2;
        const int y = work.top + (work.bottom - work.top - height) / 2;
        placed.rect = RECT{x, y, x + width, y + height};
        placed.positioned = true;
    }
    return placed;
}

// Works in two steps: first the computed rectangle, then one correction by what the real client
// area turns out to be. A form without a designed position stays where the system put it.
void Form::PlaceWindow(const WindowPlace& placed) {
    const FormDesign& design = design_;
    RECT current{};
    ::GetWindowRect(hwnd_, &current);
    int x = current.left;
    int y = current.top;
    int width = placed.rect.right - placed.rect.left;
    int height = placed.rect.bottom - placed.rect.top;
    if (placed.positioned) {
        x = placed.rect.left;
        y = placed.rect.top;
    }
    // Skipped when the window already has this rectangle, which spares a needless move and resize.
    if (current.left != x || current.top != y || current.right - current.left != width ||
        current.bottom - current.top != height) {
        ::SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A menu bar that wraps onto a second line makes the estimate short; measure
    // the real client area and correct once.
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    // The client corner in screen coordinates, to compare with the designed client position below.
    POINT origin{0, 0};
    ::ClientToScreen(hwnd_, &origin);
    // If 300 pixels of client height are wanted and a wrapped menu leaves 280, dh is 20 and the
    // window grows by 20.
    const int dw = ToPixels(design.clientWidth) - client.right;
    const int dh = ToPixels(design.clientHeight) - client.bottom;
    int dx = 0;
    int dy = 0;
    // Only an explicit position is corrected. Other forms keep their top left corner, so a size
    // correction extends them to the right and downwards.
    if (design.placement == Placement::Explicit) {
        dx = ToPixels(design.clientLeft) - origin.x;
        dy = ToPixels(design.clientTop) - origin.y;
    }
    if (dw || dh || dx || dy) {
        ::SetWindowPos(hwnd_, nullptr, x + dx, y + dy, width + dw, height + dh,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Form::Show() {
    if (!hwnd_) return;
    if (::IsIconic(hwnd_)) {
        ::ShowWindow(hwnd_, SW_RESTORE);
    } else {
        ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    }
    ::SetForegroundWindow(hwnd_);
    ::BringWindowToTop(hwnd_);
}

// Goes through WM_CLOSE, so Form_Unload can still refuse. The message is sent, not posted: the
// call returns after the window is gone or the closing was refused.
void Form::Close() {
    if (hwnd_) ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

// Left, Top, Width and Height describe the outer window, frame included, in screen coordinates,
// whereas the design gives the client area. Without a window they come from an empty rectangle.
double Form::Left() const {
    RECT r{};
    if (hwnd_) ::GetWindowRect(hwnd_, &r);
    return ToTwips(r.left);
}

double Form::Top() const {
    RECT r{};
    if (hwnd_) ::GetWindowRect(hwnd_, &r);
    return ToTwips(r.top);
}

double Form::Width() const {
    RECT r{};
    if (hwnd_) ::GetWindowRect(hwnd_, &r);
    return ToTwips(r.right - r.left);
}

double Form::Height() const {
    RECT r{};
    if (hwnd_) ::GetWindowRect(hwnd_, &r);
    return ToTwips(r.bottom - r.top);
}

// Both conversions below use this one value, so they agree with each other. A twip is 1/1440 inch:
// at 96 dpi a pixel is 15 twips.
int Form::Dpi() const { return Application::Get().Dpi(); }
int Form::ToPixels(double twips) const { return TwipsToPixels(twips, Dpi()); }
double Form::ToTwips(int pixels) const { return PixelsToTwips(pixels, Dpi()); }

void Form::PaintPicture(const Picture& picture, double x, double y) {
    // Set only while PaintTo runs, so a picture drawn from Form_Paint lands on the context being
    // painted, also when WM_PRINTCLIENT supplied it.
    if (paintDc_) {
        picture.Draw(paintDc_, ToPixels(x), ToPixels(y));
        return;
    }
    // Outside a paint the drawing goes straight onto the window, as it would
    // have during one.
    window_dc dc(hwnd_);
    if (dc) picture.Draw(dc.get(), ToPixels(x), ToPixels(y));
}

void Form::Invalidate(const RECT* pixels) const {
    // A null rectangle means the whole client area. No erasing is asked for, since PaintTo fills
    // the background itself.
    if (hwnd_) ::InvalidateRect(hwnd_, pixels, FALSE);
}

COLORREF Form::BackColour() const {
    // The system colour is read at each call, so a changed colour scheme shows at the next paint.
    return design_.backColour == kSystemColour ? ::GetSysColor(COLOR_BTNFACE)
                                               : static_cast<COLORREF>(design_.backColour);
}

// Draws from back to front: back colour, background picture, Form_Paint, then the windowless
// controls in table order, so a later row covers an earlier one. HitTest relies on this order.
void Form::PaintTo(HDC dc, const RECT& clip) {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    saved_dc state(dc);
    ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    unique_hbrush back(::CreateSolidBrush(BackColour()));
    ::FillRect(dc, &client, back.get());
    if (background_) background_->Draw(dc, 0, 0);
    paintDc_ = dc;
    Form_Paint();
    for (const WindowlessControl* control : windowless_) {
        if (control->Visible()) control->Draw(dc);
    }
    // Cleared before the caller gives the context back, so a later PaintPicture cannot draw on one
    // that is no longer valid.
    paintDc_ = nullptr;
}

void Form::OnPaintMessage() {
    if (design_.clipControls) {
        // The whole client area is repainted on every paint, not only the
        // part that was uncovered.
        ::InvalidateRect(hwnd_, nullptr, FALSE);
    }
    // BeginPaint takes over the update region and marks it as painted, so the invalidation above
    // has to come first; made after it, each paint would ask for another.
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(hwnd_, &ps);
    if (dc) PaintTo(dc, ps.rcPaint);
    ::EndPaint(hwnd_, &ps);
    if (!iconsAsked_) {
        // The icons after the first paint: handing them to the window system
        // costs time that the window's first appearance need not wait for.
        iconsAsked_ = true;
        ::PostMessageW(hwnd_, kMsgSetIcons, 0, 0);
    }
    if (!design_.clipControls) {
        // Without clipping the backdrop covered the children too; they
        // repaint themselves on top.
        for (const ChildControl* child : children_) {
            // The child's rectangle comes in screen coordinates and rcPaint in client ones, so it
            // is mapped before the two are compared. Only children that the paint touched are
            // redrawn.
            RECT r{};
            if (!child->hwnd() || !::GetWindowRect(child->hwnd(), &r)) continue;
            ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
            RECT overlap{};
            if (::IntersectRect(&overlap, &r, &ps.rcPaint)) {
                ::InvalidateRect(child->hwnd(), nullptr, TRUE);
            }
        }
    }
}

void Form::OnCommandMessage(WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (lParam == 0) {
        // Menu items and accelerators; IDOK and IDCANCEL come from Enter and
        // Esc through the dialog keyboard handling.
        if (id == IDOK || id == IDCANCEL) {
            // The first matching button in table order takes the key. If there is none, the id
            // goes on to the menu handlers like any other.
            for (ChildControl* child : children_) {
                auto* button = dynamic_cast<CommandButton*>(child);
                if (button && ((id == IDOK && button->IsDefault()) ||
                               (id == IDCANCEL && button->IsCancel()))) {
                    button->Click();
                    return;
                }
            }
        }
        auto handler = menuHandlers_.find(id);
        if (handler != menuHandlers_.end()) {
            auto run = handler->second;  // a handler may close the form
            run();
        }
        return;
    }
    for (ChildControl* child : children_) {
        // Both id and window handle must match, so a notification from a window that is not one of
        // the form's controls is ignored.
        if (child->id() == id && child->hwnd() == reinterpret_cast<HWND>(lParam)) {
            child->OnCommand(code);
            return;
        }
    }
}

bool Form::OnDrawItemMessage(const DRAWITEMSTRUCT& item) {
    for (ChildControl* child : children_) {
        if (child->hwnd() == item.hwndItem) return child->OnDrawItem(item);
    }
    return false;
}

// Searches in the reverse of the drawing order, so the topmost visible control wins. PtInRect
// leaves out the right and bottom edges: a control from 10 to 20 is hit at 10 to 19.
WindowlessControl* Form::HitTest(POINT pixels) const {
    for (auto it = windowless_.rbegin(); it != windowless_.rend(); ++it) {
        if (!(*it)->Visible()) continue;
        const RECT r = (*it)->PixelRect();
        if (::PtInRect(&r, pixels)) return *it;
    }
    return nullptr;
}

void Form::OnMouse(UINT message, LPARAM lParam) {
    // The coordinates are signed. While the mouse is captured, a point left of or above the client
    // area arrives as a negative number.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    WindowlessControl* hit = HitTest(point);
    switch (message) {
        case WM_LBUTTONDOWN:
            // A click counts only when press and release hit the same control. The capture brings
            // the release here even when the mouse has left the window.
            pressed_ = hit;
            ::SetCapture(hwnd_);
            break;
        case WM_LBUTTONUP: {
            // Copied before the capture is released, because ReleaseCapture sends
            // WM_CAPTURECHANGED, whose handling clears pressed_.
            WindowlessControl* pressed = pressed_;
            pressed_ = nullptr;
            ::ReleaseCapture();
            if (hit && hit == pressed && hit->onClick) hit->onClick();
            break;
        }
        case WM_LBUTTONDBLCLK:
            // Windows sends this in place of the second button-down. Setting pressed_ here lets
            // the release that follows count as a click, so a control with both handlers gets
            // onClick, onDblClick and onClick again.
            pressed_ = hit;
            ::SetCapture(hwnd_);
            if (hit && hit->onDblClick) hit->onDblClick();
            break;
        default:
            break;
    }
}

void Form::OnCloseMessage() {
    bool cancel = false;
    Form_Unload(cancel);
    // hwnd_ is tested again because Form_Unload may already have destroyed the window.
    if (!cancel && hwnd_) ::DestroyWindow(hwnd_);
}

void Form::OnActivate(bool active) {
    if (!active) {
        HWND focus = ::GetFocus();
        // Remembered so that the next activation returns the focus to the same control.
        if (focus && ::IsChild(hwnd_, focus)) focus_ = focus;
        return;
    }
    if (::IsIconic(hwnd_)) return;
    // The remembered window may have been destroyed or disabled since, or its handle reused
    // elsewhere; the first control in tab order then takes its place.
    if (!focus_ || !::IsWindow(focus_) || !::IsChild(hwnd_, focus_) || !::IsWindowEnabled(focus_)) {
        focus_ = ::GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    }
    if (focus_) ::SetFocus(focus_);
}

// Called during WM_NCCREATE, so the form counts as open before its controls exist. If Create fails
// later, destroying the window takes it off the list again through OnDestroyed.
void Form::OnCreated(HWND hwnd) {
    hwnd_ = hwnd;
    Application::Get().OpenWindows().Opened(this);
}

void Form::OnDestroyed() {
    auto& open = Application::Get().OpenWindows();
    // The form leaves the list before the list is tested; otherwise it would count itself and the
    // message loop would not end.
    open.Closed(this);
    if (open.empty()) ::PostQuitMessage(0);
}

// Cases that return have dealt with the message fully; those that break also get the system's
// default handling.
LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaintMessage();
            return 0;
        case WM_PRINTCLIENT: {
            // The sender supplies the device context, so there is no BeginPaint and no update
            // region: the whole client area is drawn.
            RECT client{};
            ::GetClientRect(hwnd_, &client);
            PaintTo(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case kMsgSetIcons:
            // Set on the window, not only its class, so the taskbar and other
            // programs asking with WM_GETICON see them.
            ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG,
                           reinterpret_cast<LPARAM>(Application::Get().LargeIcon()));
            ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
                           reinterpret_cast<LPARAM>(Application::Get().SmallIcon()));
            return 0;
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:
            Application::Get().NoteDisplayChange();
            ::InvalidateRect(hwnd_, nullptr, FALSE);
            break;
        case WM_COMMAND:
            OnCommandMessage(wParam, lParam);
            return 0;
        case WM_DRAWITEM:
            if (OnDrawItemMessage(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            OnMouse(message, lParam);
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture cancels the press, so a later release without a new press is no
            // click.
            pressed_ = nullptr;
            return 0;
        case WM_CLOSE:
            OnCloseMessage();
            return 0;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_SETFOCUS:
            // The form itself takes no keys: hand the focus to its control.
            OnActivate(true);
            return 0;
        case WM_DESTROY:
            OnDestroyed();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<Form*>(create->lpCreateParams);
        if (form) {
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
            form->OnCreated(hwnd);
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and after the
    // destructor has cut the link.
    if (!form) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        form->hwnd_ = nullptr;
        // The child windows are destroyed before their parent's WM_NCDESTROY, so their handles are
        // already dead here.
        for (ChildControl* child : form->children_) child->hwnd_ = nullptr;
        const LRESULT result = ::DefWindowProcW(hwnd, message, wParam, lParam);
        // Copied first: the handler may hand the form to its next owner.
        const std::function<void()> destroyed = form->onDestroyed;
        // Nothing after this call touches the form, so the handler may delete it. hwnd_ is already
        // null, and the destructor then does not destroy the window a second time.
        if (destroyed) destroyed();
        return result;
    }
    return form->HandleMessage(message, wParam, lParam);
}

}  // namespace glint
