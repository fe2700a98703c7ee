#include "platform/controls.h"

#include <windowsx.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <iterator>
#include <new>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/system_library.h"

namespace glint {

namespace {

COLORREF ColourOr(Colour colour, int systemColour) {
    return colour == kSystemColour ? ::GetSysColor(systemColour) : static_cast<COLORREF>(colour);
}

// Width and height are converted by themselves and added to the converted corner, so controls of
// equal size in twips are equal in pixels wherever they stand.
RECT TwipsToPixelRect(const Form& form, const TwipRect& rect) {
    const int left = form.ToPixels(rect.left);
    const int top = form.ToPixels(rect.top);
    return RECT{left, top, left + form.ToPixels(rect.width), top + form.ToPixels(rect.height)};
}

// Registers a class of the common controls. comctl32.dll is the one the
// manifest chose, loaded already for the text boxes; it is asked for by name
// only when it is not.
bool RegisterCommonControl(DWORD classes) {
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // A failed lookup is kept as well: init stays null and later calls return false.
    static const InitFn init = [] {
        HMODULE module = ::GetModuleHandleW(L"comctl32.dll");
        if (!module) module = LoadSystemLibrary(L"comctl32.dll");
        return SystemFunction<InitFn>(module, "InitCommonControlsEx");
    }();
    const INITCOMMONCONTROLSEX wanted{sizeof(INITCOMMONCONTROLSEX), classes};
    return init && init(&wanted);
}

}  // namespace

// Changes the font, text colour and background mode of `dc` without putting them back, so it
// relies on the saved_dc that Draw holds around it.
void ImageBox::DrawMessage(HDC dc, const RECT& box) const {
    // On the window colour, so the text reads whatever the backdrop is.
    unique_hbrush back(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW)));
    ::FillRect(dc, &box, back.get());
    if (form_->DefaultFont()) ::SelectObject(dc, form_->DefaultFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    RECT text = box;
    ::InflateRect(&text, -8, -8);
    // DT_CALCRECT draws nothing but overwrites the rectangle, so it measures on a copy.
    RECT measured = text;
    ::DrawTextW(dc, message_.c_str(), static_cast<int>(message_.size()), &measured,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
    const int height = measured.bottom - measured.top;
    // Centres shorter text vertically: 40 pixels of text in 100 of room start 30 further down.
    // Taller text starts at the top, so that its beginning is what stays visible.
    if (height < text.bottom - text.top) text.top += (text.bottom - text.top - height) / 2;
    ::DrawTextW(dc, message_.c_str(), static_cast<int>(message_.size()), &text,
                DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
}

void WindowlessControl::SetSize(double width, double height) {
    if (width == rect_.width && height == rect_.height) return;
    // Marks the old box before the size changes, so that what a shrinking control uncovers is
    // repainted; the second call marks the new box.
    Refresh();
    rect_.width = width;
    rect_.height = height;
    Refresh();
}

RECT WindowlessControl::PixelRect() const {
    return form_ ? TwipsToPixelRect(*form_, rect_) : RECT{};
}

void WindowlessControl::Refresh() const {
    if (!form_) return;
    const RECT r = PixelRect();
    form_->Invalidate(&r);
}

void Label::SetCaption(std::wstring caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Refresh();
}

void Label::Draw(HDC dc) const {
    const ControlLook& look = Design().look;
    RECT box = PixelRect();
    // Made once, at the first paint with a form, because its size depends on the form's DPI.
    // Without it the text is drawn in whatever font the DC holds.
    if (!font_ && form_) font_ = CreateDesignFont(look.font, form_->Dpi());
    saved_dc state(dc);
    if (look.opaque) {
        unique_hbrush brush(::CreateSolidBrush(ColourOr(look.backColour, COLOR_BTNFACE)));
        ::FillRect(dc, &box, brush.get());
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ColourOr(look.foreColour, COLOR_BTNTEXT));
    if (font_) ::SelectObject(dc, font_.get());
    UINT format = DT_WORDBREAK | DT_NOPREFIX;
    if (look.alignment == Alignment::Centre) format |= DT_CENTER;
    if (look.alignment == Alignment::Right) format |= DT_RIGHT;
    ::IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &box, format);
}

void ImageBox::SetPicture(std::shared_ptr<Picture> picture) {
    Refresh();
    picture_ = std::move(picture);
    message_.clear();
    // A stretching box keeps its designed size, and a null picture leaves the size as it was.
    if (!Design().look.stretch && picture_ && form_) {
        // The border takes one pixel on each side, so a picture 100 pixels wide needs a box of
        // 102. Draw insets by that same pixel; the two must change together.
        const int frame = Design().look.border ? 2 : 0;
        rect_.width = form_->ToTwips(picture_->width() + frame);
        rect_.height = form_->ToTwips(picture_->height() + frame);
    }
    Refresh();
}

void ImageBox::ShowMessage(std::wstring text) {
    // Picture and message exclude each other: Draw looks at the picture first, so one left here
    // would hide the message.
    picture_.reset();
    message_ = std::move(text);
    Refresh();
}

void ImageBox::SetToolTip(const std::wstring& text) {
    if (!form_ || !form_->hwnd()) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = form_->hwnd();
    tool.uId = 1;
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    if (toolTip_ && ::IsWindow(toolTip_)) {
        ::SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    if (!RegisterCommonControl(ICC_BAR_CLASSES)) return;
    // Shown whether or not the window is active: a player may come back to
    // it from the game and rest the pointer on the thumbnail first.
    toolTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form_->hwnd(),
                                 nullptr, Application::Get().Instance(), nullptr);
    if (!toolTip_) return;
    // The mouse messages over the box reach the tooltip through the form's
    // window, which the tooltip watches.
    tool.uFlags = TTF_SUBCLASS;
    tool.rect = PixelRect();
    ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A long reason wraps at its spaces rather than running off the screen.
    ::SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, form_->ToPixels(7200));
}

void ImageBox::Draw(HDC dc) const {
    RECT box = PixelRect();
    if (Design().look.border) {
        unique_hbrush black(::CreateSolidBrush(RGB(0, 0, 0)));
        ::FrameRect(dc, &box, black.get());
        ::InflateRect(&box, -1, -1);
    }
    saved_dc state(dc);
    ::IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    if (!picture_) {
        if (!message_.empty() && form_) DrawMessage(dc, box);
        return;
    }
    if (Design().look.stretch) {
        picture_->DrawStretched(dc, box);
    } else {
        picture_->Draw(dc, box.left, box.top);
    }
}

void LineControl::Draw(HDC dc) const {
    if (!form_) return;
    const ControlDesign& design = Design();
    const COLORREF colour = ColourOr(design.look.foreColour, COLOR_WINDOWTEXT);
    unique_hpen pen;
    if (design.look.lineWidth > 1) {
        // Square ends: a wide line stops where the design says, instead of
        // running on by half its width in a round cap.
        const LOGBRUSH brush{BS_SOLID, colour, 0};
        pen.reset(::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                 static_cast<DWORD>(design.look.lineWidth), &brush, 0, nullptr));
    } else {
        pen.reset(::CreatePen(PS_SOLID, 1, colour));
    }
    // Declared after the pen, so it is destroyed first; GDI does not delete a pen that is still
    // selected into a DC.
    select_guard selected(dc, pen.get());
    // Both ends are converted as points, unlike the sizes in TwipsToPixelRect, so lines that share
    // an end in the design also meet in pixels.
    const TwipRect& line = design.box;
    ::MoveToEx(dc, form_->ToPixels(line.left), form_->ToPixels(line.top), nullptr);
    ::LineTo(dc, form_->ToPixels(line.left + line.width), form_->ToPixels(line.top + line.height));
}

HWND ChildControl::CreateChild(Form& form, const wchar_t* className, const wchar_t* text,
                               DWORD style, DWORD exStyle) {
    const RECT r = TwipsToPixelRect(form, rect_);
    // Only controls with a place in the tab order take the keyboard.
    if (Design().tab != kNoTab) style |= WS_TABSTOP;
    // For a child window the menu argument carries the control id, by which its notifications name
    // it.
    hwnd_ = ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, r.left,
                              r.top, r.right - r.left, r.bottom - r.top, form.hwnd(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                              Application::Get().Instance(), nullptr);
    // Standard controls start in the system font. They do not own the font they are sent, so it
    // must outlive the window.
    if (hwnd_ && form.DefaultFont()) {
        ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form.DefaultFont()), FALSE);
    }
    return hwnd_;
}

bool CommandButton::CreateWindowFor(Form& form) {
    const ControlLook& look = Design().look;
    DWORD style = 0;
    // BS_OWNERDRAW is a button type of its own and cannot be combined with BS_DEFPUSHBUTTON, so
    // isDefault has no effect on the style here.
    if (look.graphical) {
        style |= BS_OWNERDRAW;
    } else {
        style |= look.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    }
    return CreateChild(form, L"BUTTON", Design().caption, style, 0) != nullptr;
}

void CommandButton::OnCommand(WORD notification) {
    if (notification == BN_CLICKED) Click();
}

bool CommandButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (!Design().look.graphical) return false;
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    // Exact equality: a request that combines the focus with another action goes on to the full
    // drawing below.
    if (item.itemAction == ODA_FOCUS) {
        // Only the focus changed: the mark is drawn by inverting, so drawing
        // it again takes it away, and the rest of the button stays as drawn.
        if (!(item.itemState & ODS_NOFOCUSRECT)) {
            // Must be the same rectangle as in the full drawing, or the second inversion would not
            // erase the first.
            RECT focus = r;
            ::InflateRect(&focus, -4, -4);
            ::DrawFocusRect(dc, &focus);
        }
        return true;
    }
    saved_dc state(dc);
    ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    const int shift = pushed ? 1 : 0;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    if (font) ::SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    const int textHeight = metrics.tmHeight;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (picture_) {
        // The room above the caption. A button 60 high with 16-pixel text has 40, so a 32-pixel
        // picture gets top = 2 + 8 / 2 = 6. A picture that does not fit starts at 2 and may reach
        // under the caption, which is drawn after it.
        const int space = height - textHeight - 4;
        const int top = space > picture_->height() ? 2 + (space - picture_->height()) / 2 : 2;
        picture_->Draw(dc, r.left + (width - picture_->width()) / 2 + shift, r.top + top + shift);
    }
    // One text line, ending 3 pixels above the lower edge: from 41 to 57 in the same example,
    // below the picture's end at 38.
    RECT text{r.left + 2 + shift, r.bottom - textHeight - 3 + shift, r.right - 2 + shift,
              r.bottom - 3 + shift};
    ::SetBkMode(dc, TRANSPARENT);
    const bool enabled = (item.itemState & ODS_DISABLED) == 0;
    ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    ::DrawTextW(dc, Design().caption, -1, &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Comes last so that it inverts finished pixels, which a later focus change can then restore.
    if (focused && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = r;
        ::InflateRect(&focus, -4, -4);
        ::DrawFocusRect(dc, &focus);
    }
    return true;
}

bool TextBox::CreateWindowFor(Form& form) {
    if (!CreateChild(form, L"EDIT", initial_.c_str(), ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE)) {
        return false;
    }
    // No length limit: zero lifts the edit control's default of 30,000 characters.
    ::SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
    return true;
}

std::wstring TextBox::Text() const {
    if (!hwnd_) return initial_;
    const int length = ::GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(hwnd_, text.data(), length + 1);
    // GetWindowTextLengthW may report more than the text holds, so the count really copied
    // decides. This also drops the terminating zero, and a failed copy gives an empty string.
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void TextBox::SetText(const std::wstring& text) {
    // Before the window exists, this is the text it will be created with.
    initial_ = text;
    if (hwnd_) ::SetWindowTextW(hwnd_, text.c_str());
}

// The names go in a batch at a time, each batch small enough that the
// window's other messages wait no longer than a glance for it: at most this
// many names, and no longer than this, before the next tick of the timer.
constexpr std::size_t kBatchNames = 2000;
constexpr DWORD kBatchMs = 20;
// How often the window looks for names read; the system's shortest timer.
constexpr UINT kListingTickMs = USER_TIMER_MINIMUM;

FileListBox::~FileListBox() { StopListing(); }

bool FileListBox::CreateWindowFor(Form& form) {
    // Not sorted by the list itself: the names go in already in reading order.
    constexpr DWORD kStyle = WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    if (!CreateChild(form, L"LISTBOX", L"", kStyle, WS_EX_CLIENTEDGE)) {
        return false;
    }
    // The reading starts at the first tick, once the window is shown and
    // painted: under Wine, a folder read while the window is still being
    // shown held the window back for as long as the reading took.
    // The timer's number is this object, which its callback is for.
    listingWaits_ =
        ::SetTimer(hwnd_, reinterpret_cast<UINT_PTR>(this), kListingTickMs, ListingTimer) != 0;
    return true;
}

void CALLBACK FileListBox::ListingTimer(HWND /*hwnd*/, UINT /*message*/, UINT_PTR id,
                                        DWORD /*time*/) {
    reinterpret_cast<FileListBox*>(id)->TakeListed();
}

void FileListBox::StopListing() {
    if (!listing_ && !listingWaits_) return;
    if (hwnd_ && ::IsWindow(hwnd_)) ::KillTimer(hwnd_, reinterpret_cast<UINT_PTR>(this));
    listingWaits_ = false;
    listing_.reset();
}

void FileListBox::StartListing() {
    listingWaits_ = false;
    std::vector<std::wstring> patterns = {Design().look.pattern};
    patterns.insert(patterns.end(), extraPatterns_.begin(), extraPatterns_.end());
    try {
        listing_ = std::make_unique<FolderListing>(folder_, std::move(patterns));
    } catch (const std::bad_alloc&) {
        StopListing();  // no memory to list with: the list stays empty
    }
}

void FileListBox::TakeListed() {
    if (listingWaits_) StartListing();
    if (!listing_) return;
    if (!listing_->Ready()) {
        // An empty folder, or one that cannot be read, is listed already.
        if (listing_->Done()) StopListing();
        return;
    }
    const LRESULT count = ::SendMessageW(hwnd_, LB_GETCOUNT, 0, 0);
    if (count == 0) {
        // Room for every name at once (of 24 characters, a capture's name
        // with a stamp), rather than as the list grows.
        ::SendMessageW(hwnd_, LB_INITSTORAGE, listing_->Total(),
                       static_cast<LPARAM>(listing_->Total() * 24 * sizeof(wchar_t)));
    }
    const ULONGLONG start = ::GetTickCount64();
    // One redraw for each batch, not one per name. The names go in below
    // those already there, so the selection and the scroll stay where they are.
    ::SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    std::vector<std::wstring> inserted;
    while (listing_->Ready() && inserted.size() < kBatchNames &&
           ::GetTickCount64() - start < kBatchMs) {
        std::vector<std::wstring> names = listing_->Take(200);
        for (const std::wstring& name : names) {
            ::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
        inserted.insert(inserted.end(), std::make_move_iterator(names.begin()),
                        std::make_move_iterator(names.end()));
    }
    ::SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
    FitWidestName(inserted);
    if (listing_->Done()) StopListing();
}

void FileListBox::FitWidestName(const std::vector<std::wstring>& names) {
    const window_dc dc(hwnd_);
    if (!dc) return;
    // Measured in the list's own font, as it draws the names.
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0));
    const select_guard selected(dc.get(),
                                font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    const int before = widest_;
    for (const std::wstring& name : names) {
        SIZE size{};
        if (::GetTextExtentPoint32W(dc.get(), name.c_str(), static_cast<int>(name.size()), &size) &&
            size.cx > widest_) {
            widest_ = size.cx;
        }
    }
    if (widest_ == before) return;
    // Room beside the text for the list's own inset and the selection's
    // focus mark, so the end of the widest name shows whole.
    TEXTMETRICW metrics{};
    const int margin = ::GetTextMetricsW(dc.get(), &metrics) ? metrics.tmAveCharWidth : 8;
    ::SendMessageW(hwnd_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest_ + margin), 0);
}

std::wstring FileListBox::SelectedName() const {
    if (!hwnd_) return {};
    const LRESULT index = ::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
    // LB_ERR means that nothing is selected, which callers see as an empty name.
    if (index == LB_ERR) return {};
    const LRESULT length = ::SendMessageW(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return {};
    // LB_GETTEXT also writes a terminating zero, which the length leaves out; the resize below
    // removes it again.
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<std::size_t>(length));
    return name;
}

void FileListBox::OnCommand(WORD notification) {
    // Windows sends this notification for the user's choices, not for a selection set by
    // LB_SETCURSEL.
    if (notification == LBN_SELCHANGE && onSelectionChange) onSelectionChange();
}

bool HotkeyBox::CreateWindowFor(Form& form) {
    // The class has to be registered first, or CreateWindowExW would not find it.
    if (!RegisterCommonControl(ICC_HOTKEY_CLASS)) return false;
    if (!CreateChild(form, HOTKEY_CLASSW, L"", 0, WS_EX_CLIENTEDGE)) return false;
    ::SendMessageW(hwnd_, HKM_SETHOTKEY, value_, 0);
    return true;
}

std::uint16_t HotkeyBox::Value() const {
    if (!hwnd_) return value_;
    // The low byte is the virtual key and the high byte the modifiers: Ctrl+A reads as 0x0241.
    return static_cast<std::uint16_t>(::SendMessageW(hwnd_, HKM_GETHOTKEY, 0, 0) & 0xFFFF);
}

void HotkeyBox::SetValue(std::uint16_t value) {
    value_ = value;
    if (hwnd_) ::SendMessageW(hwnd_, HKM_SETHOTKEY, value, 0);
}

}  // namespace glint
