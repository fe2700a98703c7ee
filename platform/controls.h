// The controls a form builds from its design table. Windowless controls
// (labels, image boxes, lines) are drawn by their form after the backdrop, in
// table order, and hit-tested by it for the mouse. Buttons, text boxes, file
// lists and hotkey boxes are real child windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/design.h"
#include "platform/folder_listing.h"
#include "platform/fonts.h"
#include "platform/handles.h"
#include "platform/picture.h"

namespace glint {

class Form;

// What every control has: its row of the design table, which outlives it.
class Control {
public:
    explicit Control(const ControlDesign& design) : design_(design) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const ControlDesign& Design() const { return design_; }
    const wchar_t* Name() const { return design_.name; }

private:
    const ControlDesign& design_;
};

class WindowlessControl : public Control {
public:
    explicit WindowlessControl(const ControlDesign& design)
        : Control(design), rect_(design.box), visible_(design.look.visible) {}

    virtual void Draw(HDC dc) const = 0;

    double Left() const { return rect_.left; }
    double Top() const { return rect_.top; }
    double Width() const { return rect_.width; }
    double Height() const { return rect_.height; }
    void SetSize(double width, double height);
    bool Visible() const { return visible_; }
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

class Label : public WindowlessControl {
public:
    static constexpr ControlKind kKind = ControlKind::Label;
    explicit Label(const ControlDesign& design)
        : WindowlessControl(design), caption_(design.caption) {}
    void Draw(HDC dc) const override;
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(std::wstring caption);

private:
    std::wstring caption_;
    mutable unique_hfont font_;
};

class ImageBox : public WindowlessControl {
public:
    static constexpr ControlKind kKind = ControlKind::ImageBox;
    explicit ImageBox(const ControlDesign& design) : WindowlessControl(design) {}
    void Draw(HDC dc) const override;
    const std::shared_ptr<Picture>& GetPicture() const { return picture_; }
    // Without stretching the box takes the picture's size.
    void SetPicture(std::shared_ptr<Picture> picture);
    // Clears the picture and shows a short text in the box instead, until
    // the next picture.
    void ShowMessage(std::wstring text);
    const std::wstring& Message() const { return message_; }
    // The text shown when the pointer rests on the box, from now on; the
    // tooltip is made on first use, once the form has its window.
    void SetToolTip(const std::wstring& text);
    // The tooltip's window, once there is one; it goes with the form's.
    HWND ToolTipWindow() const { return toolTip_; }

private:
    void DrawMessage(HDC dc, const RECT& box) const;
    std::shared_ptr<Picture> picture_;
    std::wstring message_;
    HWND toolTip_ = nullptr;  // owned by the form's window, destroyed with it
};

class LineControl : public WindowlessControl {
public:
    static constexpr ControlKind kKind = ControlKind::Line;
    explicit LineControl(const ControlDesign& design) : WindowlessControl(design) {}
    void Draw(HDC dc) const override;
};

class ChildControl : public Control {
public:
    explicit ChildControl(const ControlDesign& design) : Control(design), rect_(design.box) {}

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

class CommandButton : public ChildControl {
public:
    static constexpr ControlKind kKind = ControlKind::CommandButton;
    // A graphical button shows `picture` above its caption.
    CommandButton(const ControlDesign& design, std::shared_ptr<Picture> picture)
        : ChildControl(design), picture_(std::move(picture)) {}
    std::function<void()> onClick;
    bool IsCancel() const { return Design().look.isCancel; }
    bool IsDefault() const { return Design().look.isDefault; }
    void Click() const {
        if (onClick) onClick();
    }

protected:
    bool CreateWindowFor(Form& form) override;
    void OnCommand(WORD notification) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

private:
    std::shared_ptr<Picture> picture_;
};

class TextBox : public ChildControl {
public:
    static constexpr ControlKind kKind = ControlKind::TextBox;
    explicit TextBox(const ControlDesign& design)
        : ChildControl(design), initial_(design.caption) {}
    std::wstring Text() const;
    void SetText(const std::wstring& text);

protected:
    bool CreateWindowFor(Form& form) override;

private:
    std::wstring initial_;
};

// The ordinary files of one folder that match the design's pattern, by name,
// in the order a person reads them (platform/natural_order.h). The folder is
// read on a thread of its own once the window is made, and the names go in
// from the top, a batch at a time, while the window answers as ever; an
// entry selected meanwhile stays selected. A name wider than the list gets a
// horizontal scroll bar; the list keeps its size.
class FileListBox : public ChildControl {
public:
    static constexpr ControlKind kKind = ControlKind::FileListBox;
    explicit FileListBox(const ControlDesign& design) : ChildControl(design) {}
    ~FileListBox() override;
    // The folder listed, a full path; before the window is created. Without
    // one, or when it cannot be read, the list is empty.
    void ListFolder(std::wstring folder) { folder_ = std::move(folder); }
    // Lists the files matching `pattern` too, beside the design's, sorted
    // among them; before the window is created.
    void AddPattern(std::wstring pattern) { extraPatterns_.push_back(std::move(pattern)); }
    // The name of the selected entry, as listed; empty when nothing is selected.
    std::wstring SelectedName() const;
    // Stops the listing where it is, for a window that closes: nothing
    // waits for the folder's reading, and no more names go in.
    void StopListing();
    // Another entry was selected, with the mouse or the keyboard.
    std::function<void()> onSelectionChange;

protected:
    bool CreateWindowFor(Form& form) override;
    void OnCommand(WORD notification) override;

private:
    static void CALLBACK ListingTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
    void StartListing();
    void TakeListed();
    // Lets the list scroll sideways as far as the widest name so far needs,
    // `names` the newest of them.
    void FitWidestName(const std::vector<std::wstring>& names);
    std::wstring folder_;
    std::vector<std::wstring> extraPatterns_;
    std::unique_ptr<FolderListing> listing_;
    bool listingWaits_ = false;  // the timer runs, the reading is still to start
    int widest_ = 0;
};

class HotkeyBox : public ChildControl {
public:
    static constexpr ControlKind kKind = ControlKind::HotkeyBox;
    explicit HotkeyBox(const ControlDesign& design) : ChildControl(design) {}
    // The keys shown, as the control holds them: the virtual key in the low
    // byte, its HOTKEYF_* modifiers in the high byte; 0 shows "None".
    std::uint16_t Value() const;
    void SetValue(std::uint16_t value);

protected:
    bool CreateWindowFor(Form& form) override;

private:
    std::uint16_t value_ = 0;
};

}  // namespace glint
