#include "platform/controls.h"

#include <windowsx.h>

#include "platform/application.h"
#include "platform/form.h"

namespace glint {

namespace {

RECT TwipsToPixelRect(const Form& form, const TwipRect& rect) {
    const int left = form.ToPixels(rect.left);
    const int top = form.ToPixels(rect.top);
    return RECT{left, top, left + form.ToPixels(rect.width), top + form.ToPixels(rect.height)};
}

}  // namespace

void WindowlessControl::SetSize(double width, double height) {
    if (width == rect_.width && height == rect_.height) return;
    Refresh();
    rect_.width = width;
    rect_.height = height;
    Refresh();
}

void WindowlessControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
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

Label::Label(TwipRect rect, std::wstring caption, LabelStyle style)
    : WindowlessControl(rect), caption_(std::move(caption)), style_(style) {}

void Label::SetCaption(std::wstring caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Refresh();
}

void Label::Draw(HDC dc) const {
    RECT box = PixelRect();
    if (!font_ && form_) font_ = CreateFontFromSpec(style_.font, form_->Dpi());
    saved_dc state(dc);
    if (style_.opaque) {
        const COLORREF back =
            style_.backColour == CLR_INVALID ? ::GetSysColor(COLOR_BTNFACE) : style_.backColour;
        unique_hbrush brush(::CreateSolidBrush(back));
        ::FillRect(dc, &box, brush.get());
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, style_.foreColour == CLR_INVALID ? ::GetSysColor(COLOR_BTNTEXT)
                                                        : style_.foreColour);
    if (font_) ::SelectObject(dc, font_.get());
    UINT format = DT_WORDBREAK | DT_NOPREFIX;
    if (style_.alignment == Alignment::Centre) format |= DT_CENTER;
    if (style_.alignment == Alignment::Right) format |= DT_RIGHT;
    ::IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &box, format);
}

ImageBox::ImageBox(TwipRect rect, bool stretch, bool border)
    : WindowlessControl(rect), stretch_(stretch), border_(border) {}

void ImageBox::SetPicture(std::shared_ptr<Picture> picture) {
    Refresh();
    picture_ = std::move(picture);
    if (!stretch_ && picture_ && form_) {
        const int frame = border_ ? 2 : 0;
        rect_.width = form_->ToTwips(picture_->width() + frame);
        rect_.height = form_->ToTwips(picture_->height() + frame);
    }
    Refresh();
}

void ImageBox::Draw(HDC dc) const {
    RECT box = PixelRect();
    if (border_) {
        unique_hbrush black(::CreateSolidBrush(RGB(0, 0, 0)));
        ::FrameRect(dc, &box, black.get());
        ::InflateRect(&box, -1, -1);
    }
    if (!picture_) return;
    saved_dc state(dc);
    ::IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    if (stretch_) {
        picture_->DrawStretched(dc, box);
    } else {
        picture_->Draw(dc, box.left, box.top);
    }
}

LineControl::LineControl(double x1, double y1, double x2, double y2, COLORREF colour,
                         int widthPixels)
    : WindowlessControl(TwipRect{x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 - x1 : x1 - x2,
                                 y1 < y2 ? y2 - y1 : y1 - y2}),
      x1_(x1),
      y1_(y1),
      x2_(x2),
      y2_(y2),
      colour_(colour),
      widthPixels_(widthPixels) {}

void LineControl::Draw(HDC dc) const {
    if (!form_) return;
    unique_hpen pen(::CreatePen(PS_SOLID, widthPixels_, colour_));
    select_guard selected(dc, pen.get());
    ::MoveToEx(dc, form_->ToPixels(x1_), form_->ToPixels(y1_), nullptr);
    ::LineTo(dc, form_->ToPixels(x2_), form_->ToPixels(y2_));
}

HWND ChildControl::CreateChild(Form& form, const wchar_t* className, const wchar_t* text,
                               DWORD style, DWORD exStyle) {
    const RECT r = TwipsToPixelRect(form, rect_);
    hwnd_ = ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, r.left,
                              r.top, r.right - r.left, r.bottom - r.top, form.hwnd(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                              Application::Get().Instance(), nullptr);
    if (hwnd_ && form.DefaultFont()) {
        ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form.DefaultFont()), FALSE);
    }
    return hwnd_;
}

CommandButton::CommandButton(TwipRect rect, std::wstring caption, ButtonStyle style,
                             std::shared_ptr<Picture> picture)
    : ChildControl(rect),
      caption_(std::move(caption)),
      style_(style),
      picture_(std::move(picture)) {}

bool CommandButton::CreateWindowFor(Form& form) {
    DWORD style = WS_TABSTOP;
    if (style_.graphical) {
        style |= BS_OWNERDRAW;
    } else {
        style |= style_.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    }
    return CreateChild(form, L"BUTTON", caption_.c_str(), style, 0) != nullptr;
}

void CommandButton::OnCommand(WORD notification) {
    if (notification == BN_CLICKED) Click();
}

bool CommandButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (!style_.graphical) return false;
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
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
        const int space = height - textHeight - 4;
        const int top = space > picture_->height() ? 2 + (space - picture_->height()) / 2 : 2;
        picture_->Draw(dc, r.left + (width - picture_->width()) / 2 + shift, r.top + top + shift);
    }
    RECT text{r.left + 2 + shift, r.bottom - textHeight - 3 + shift, r.right - 2 + shift,
              r.bottom - 3 + shift};
    ::SetBkMode(dc, TRANSPARENT);
    const bool enabled = (item.itemState & ODS_DISABLED) == 0;
    ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text,
                DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (focused && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = r;
        ::InflateRect(&focus, -4, -4);
        ::DrawFocusRect(dc, &focus);
    }
    return true;
}

bool TextBox::CreateWindowFor(Form& form) {
    if (!CreateChild(form, L"EDIT", initial_.c_str(), WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT,
                     WS_EX_CLIENTEDGE)) {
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
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void TextBox::SetText(const std::wstring& text) {
    initial_ = text;
    if (hwnd_) ::SetWindowTextW(hwnd_, text.c_str());
}

bool FileListBox::CreateWindowFor(Form& form) {
    if (!CreateChild(form, L"LISTBOX", L"",
                     WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT,
                     WS_EX_CLIENTEDGE)) {
        return false;
    }
    Fill();
    return true;
}

void FileListBox::Fill() {
    entries_.clear();
    ::SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern_.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    constexpr DWORD kNotListed =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if (found.dwFileAttributes & kNotListed) continue;
        entries_.emplace_back(found.cFileName);
        ::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

std::wstring FileListBox::SelectedName() const {
    if (!hwnd_) return {};
    const LRESULT index = ::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return {};
    const LRESULT length = ::SendMessageW(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return {};
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<std::size_t>(length));
    return name;
}

void FileListBox::OnCommand(WORD notification) {
    if (notification == LBN_SELCHANGE && onClick) onClick();
}

}  // namespace glint
