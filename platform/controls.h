// The controls a form holds. Windowless controls (labels, image boxes, lines)
// are drawn by their form after the backdrop, in creation order, and
// hit-tested by it for the mouse. Buttons, text boxes and file lists are real
// child windows.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/handles.h"
#include "platform/picture.h"

namespace glint {

class Form;

struct TwipRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

class WindowlessControl {
public:
    explicit WindowlessControl(TwipRect rect) : rect_(rect) {}
    virtual ~WindowlessControl() = default;
    WindowlessControl(const WindowlessControl&) = delete;
    WindowlessControl& operator=(const WindowlessControl&) = delete;

    virtual void Draw(HDC dc) const = 0;

    double Left() const { return rect_.left; }
    double Top() const { return rect_.top; }
    double Width() const { return rect_.width; }
    double Height() const { return rect_.height; }
    void SetSize(double width, double height);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // The control's box in client pixels.
    RECT PixelRect() const;
    // Redraws the form where the control lies.
    void Refresh() const;

    std::function<void()> onClick;
    std::function<void()> onDblClick;

protected:
    friend class Form;
    Form* form_ = nullptr;
    TwipRect rect_;
    bool visible_ = true;
};

enum class Alignment { Left, Centre, Right };

struct LabelStyle {
    Alignment alignment = Alignment::Left;
    bool opaque = false;                         // transparent shows the backdrop
    COLORREF backColour = CLR_INVALID;           // CLR_INVALID: system button face
    COLORREF foreColour = CLR_INVALID;           // CLR_INVALID: system button text
    FontSpec font = kDefaultFont;
};

class Label : public WindowlessControl {
public:
    Label(TwipRect rect, std::wstring caption, LabelStyle style);
    void Draw(HDC dc) const override;
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(std::wstring caption);

private:
    std::wstring caption_;
    LabelStyle style_;
    mutable unique_hfont font_;
};

class ImageBox : public WindowlessControl {
public:
    ImageBox(TwipRect rect, bool stretch, bool border);
    void Draw(HDC dc) const override;
    const std::shared_ptr<Picture>& GetPicture() const { return picture_; }
    // Without stretching the box takes the picture's size.
    void SetPicture(std::shared_ptr<Picture> picture);

private:
    std::shared_ptr<Picture> picture_;
    bool stretch_;
    bool border_;
};

class LineControl : public WindowlessControl {
public:
    LineControl(double x1, double y1, double x2, double y2, COLORREF colour, int widthPixels);
    void Draw(HDC dc) const override;

private:
    double x1_, y1_, x2_, y2_;
    COLORREF colour_;
    int widthPixels_;
};

class ChildControl {
public:
    explicit ChildControl(TwipRect rect) : rect_(rect) {}
    virtual ~ChildControl() = default;
    ChildControl(const ChildControl&) = delete;
    ChildControl& operator=(const ChildControl&) = delete;

    HWND hwnd() const { return hwnd_; }
    int id() const { return id_; }
    void SetFocus() const {
        if (hwnd_) ::SetFocus(hwnd_);
    }

protected:
    friend class Form;
    virtual bool CreateWindowFor(Form& form) = 0;
    virtual void OnCommand(WORD /*notification*/) {}
    virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
    HWND CreateChild(Form& form, const wchar_t* className, const wchar_t* text, DWORD style,
                     DWORD exStyle);

    TwipRect rect_;
    HWND hwnd_ = nullptr;
    int id_ = 0;
};

struct ButtonStyle {
    bool graphical = false;  // picture above the caption
    bool isDefault = false;  // Enter presses it
    bool isCancel = false;   // Esc presses it
};

class CommandButton : public ChildControl {
public:
    CommandButton(TwipRect rect, std::wstring caption, ButtonStyle style,
                  std::shared_ptr<Picture> picture = nullptr);
    std::function<void()> onClick;
    bool IsCancel() const { return style_.isCancel; }
    bool IsDefault() const { return style_.isDefault; }
    void Click() const {
        if (onClick) onClick();
    }

protected:
    bool CreateWindowFor(Form& form) override;
    void OnCommand(WORD notification) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

private:
    std::wstring caption_;
    ButtonStyle style_;
    std::shared_ptr<Picture> picture_;
};

class TextBox : public ChildControl {
public:
    TextBox(TwipRect rect, std::wstring text) : ChildControl(rect), initial_(std::move(text)) {}
    std::wstring Text() const;
    void SetText(const std::wstring& text);

protected:
    bool CreateWindowFor(Form& form) override;

private:
    std::wstring initial_;
};

class FileListBox : public ChildControl {
public:
    FileListBox(TwipRect rect, std::wstring pattern)
        : ChildControl(rect), pattern_(std::move(pattern)) {}
    // The name of the selected entry, as listed; empty when nothing is selected.
    std::wstring SelectedName() const;
    const std::vector<std::wstring>& Entries() const { return entries_; }
    std::function<void()> onClick;

protected:
    bool CreateWindowFor(Form& form) override;
    void OnCommand(WORD notification) override;

private:
    void Fill();
    std::wstring pattern_;
    std::vector<std::wstring> entries_;
};

}  // namespace glint
