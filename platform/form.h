// The base of every window of the program: one object per window, found from
// the window handle through GWLP_USERDATA; the window procedure only
// dispatches to named handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/picture.h"

namespace glint {

enum class FrameStyle {
    FixedSingle,  // thin fixed border, caption, system menu
    FixedDialog,  // dialog frame, caption, system menu
};

enum class Placement {
    Explicit,       // client area's top-left corner at clientLeft/clientTop
    CentreScreen,   // centred on the screen
    SystemDefault,  // wherever the system puts a new window
};

struct FormDesign {
    const wchar_t* className = nullptr;  // the form's name, also its window class
    std::wstring caption;
    double clientWidth = 0;   // twips
    double clientHeight = 0;  // twips
    FrameStyle frame = FrameStyle::FixedSingle;
    Placement placement = Placement::SystemDefault;
    double clientLeft = 0;  // twips from the screen's left edge, for Placement::Explicit
    double clientTop = 0;
    bool showInTaskbar = true;
    // On: the whole client area is repainted on every paint and child windows
    // are clipped out. Off: only the exposed part is painted and children repaint
    // themselves over it.
    bool clipControls = true;
    COLORREF backColour = CLR_INVALID;  // CLR_INVALID: system button face
    HMENU menu = nullptr;                // the window takes ownership
};

class Form {
public:
    Form() = default;
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window hidden, with its controls, then runs Form_Load.
    bool Create(const FormDesign& design);
    // Shows the window in the normal state and brings it to the front.
    void Show();
    // Closes the window as its close box would; the unload handler may cancel.
    void Close();

    HWND hwnd() const { return hwnd_; }
    bool IsOpen() const { return hwnd_ != nullptr; }
    bool IsMinimised() const { return hwnd_ && ::IsIconic(hwnd_); }
    void Minimise();
    void Restore();

    // The outer rectangle (frame, caption and menu included), in twips.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;

    int Dpi() const;
    int ToPixels(double twips) const;
    double ToTwips(int pixels) const;

    // Draws a picture at its own size with its top-left corner at (x, y)
    // twips of the client area, on the paint in progress.
    void PaintPicture(const Picture& picture, double x, double y);
    // Repaints the part of the client area given in pixels (all of it when null).
    void Invalidate(const RECT* pixels = nullptr) const;
    // Renders the whole client area into a DC, as a paint would.
    void PaintTo(HDC dc, const RECT& clip);

    HACCEL Accelerators() const { return accelerators_.get(); }

protected:
    virtual void Form_Load() {}
    virtual void Form_Paint() {}
    virtual void Form_Unload(bool& /*cancel*/) {}
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    template <typename Control, typename... Args>
    Control& Add(Args&&... args) {
        auto control = std::make_unique<Control>(std::forward<Args>(args)...);
        Control& ref = *control;
        if constexpr (std::is_base_of_v<WindowlessControl, Control>) {
            ref.form_ = this;
            windowless_.push_back(std::move(control));
        } else {
            ref.id_ = nextChildId_++;
            children_.push_back(std::move(control));
        }
        return ref;
    }

    void OnMenu(UINT id, std::function<void()> handler) { menuHandlers_[id] = std::move(handler); }
    void SetAccelerators(unique_haccel accelerators) { accelerators_ = std::move(accelerators); }
    void SetBackgroundPicture(std::shared_ptr<Picture> picture) { background_ = std::move(picture); }
    HFONT DefaultFont() const { return defaultFont_.get(); }

private:
    friend class ChildControl;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreated(HWND hwnd);
    void OnPaintMessage();
    void OnCommandMessage(WPARAM wParam, LPARAM lParam);
    bool OnDrawItemMessage(const DRAWITEMSTRUCT& item);
    void OnMouse(UINT message, LPARAM lParam);
    void OnCloseMessage();
    void OnActivate(bool active);
    void OnDestroyed();
    WindowlessControl* HitTest(POINT pixels) const;
    void PlaceWindow(const FormDesign& design, DWORD style, DWORD exStyle);
    COLORREF BackColour() const;

    HWND hwnd_ = nullptr;
    bool clipControls_ = true;
    COLORREF backColour_ = CLR_INVALID;
    HDC paintDc_ = nullptr;
    std::vector<std::unique_ptr<WindowlessControl>> windowless_;
    std::vector<std::unique_ptr<ChildControl>> children_;
    int nextChildId_ = 1000;
    std::map<UINT, std::function<void()>> menuHandlers_;
    unique_haccel accelerators_;
    unique_hfont defaultFont_;
    std::shared_ptr<Picture> background_;
    WindowlessControl* pressed_ = nullptr;
    // The control that had the keyboard when the window was last deactivated
    // (or minimised), given it back on return.
    HWND focus_ = nullptr;
};

}  // namespace glint
