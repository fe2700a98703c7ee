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
#include "platform/design.h"
#include "platform/handles.h"
#include "platform/picture.h"

namespace glint {

// A row of a design table, found while compiling: the typed index a form
// binds its control member with.
template <typename ControlType>
struct ControlRow {
    std::size_t index;
};

// The row named `name` in `controls`, which must be of ControlType's kind. A
// name the table lacks, or a row of another kind, does not compile.
template <typename ControlType>
consteval ControlRow<ControlType> RowOf(std::span<const ControlDesign> controls,
                                        std::wstring_view name) {
    const ControlDesign& row = ControlNamed(controls, name);
    if (row.kind != ControlType::kKind) {
        throw std::invalid_argument("the design's control of that name is of another kind");
    }
    return {static_cast<std::size_t>(&row - controls.data())};
}

class Form {
public:
    // Builds the controls of the design's table, in table order; their
    // windows come with the form's window. The design outlives the form.
    explicit Form(const FormDesign& design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window hidden, with its controls and the menu bar, then
    // runs Form_Load. On failure the user is told why and nothing is left.
    bool Create(unique_hmenu menu = {});
    // Shows the window in the normal state and brings it to the front.
    void Show();
    // Closes the window as its close box would; the unload handler may cancel.
    void Close();

    HWND hwnd() const { return hwnd_; }
    bool IsOpen() const { return hwnd_ != nullptr; }
    bool IsMinimised() const { return hwnd_ && ::IsIconic(hwnd_); }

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
    const FormDesign& Design() const { return design_; }
    // The font of controls the design gives none, at the display's DPI.
    HFONT DefaultFont() const { return defaultFont_.get(); }

    // Runs when the window is gone (WM_NCDESTROY), the last message the form
    // sees; the form's owner may let it go from here on.
    std::function<void()> onDestroyed;

protected:
    virtual void Form_Load() {}
    virtual void Form_Paint() {}
    virtual void Form_Unload(bool& /*cancel*/) {}
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The control built from that row of the form's own design table.
    template <typename ControlType>
    ControlType& Bind(ControlRow<ControlType> row) const {
        // Every row has its control, of the row's kind, at the row's index.
        return static_cast<ControlType&>(*controls_.at(row.index));
    }

    void OnMenu(UINT id, std::function<void()> handler) { menuHandlers_[id] = std::move(handler); }
    void SetAccelerators(unique_haccel accelerators) { accelerators_ = std::move(accelerators); }
    void SetBackgroundPicture(std::shared_ptr<Picture> picture) {
        background_ = std::move(picture);
    }

private:
    friend class ChildControl;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateChildren();
    void OnCreated(HWND hwnd);
    void OnPaintMessage();
    void OnCommandMessage(WPARAM wParam, LPARAM lParam);
    bool OnDrawItemMessage(const DRAWITEMSTRUCT& item);
    void OnMouse(UINT message, LPARAM lParam);
    void OnCloseMessage();
    void OnActivate(bool active);
    void OnDestroyed();
    WindowlessControl* HitTest(POINT pixels) const;
    struct WindowPlace {
        RECT rect{};              // the outer rectangle, in screen pixels
        bool positioned = false;  // false: the system chooses the place
    };
    // Where the design puts the window and how large it is outside.
    WindowPlace DesignedPlacement(DWORD style, DWORD exStyle, bool hasMenu) const;
    void PlaceWindow(const WindowPlace& placed);
    COLORREF BackColour() const;

    const FormDesign& design_;
    HWND hwnd_ = nullptr;
    HDC paintDc_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;  // table order
    std::vector<WindowlessControl*> windowless_;      // table order, so paint order
    std::vector<ChildControl*> children_;
    int nextChildId_ = 1000;
    std::map<UINT, std::function<void()>> menuHandlers_;
    unique_haccel accelerators_;
    unique_hfont defaultFont_;
    std::shared_ptr<Picture> background_;
    WindowlessControl* pressed_ = nullptr;
    // The control that had the keyboard when the window was last deactivated
    // (or minimised), given it back on return.
    HWND focus_ = nullptr;
    bool iconsAsked_ = false;
    // Posted after the first paint.
    static constexpr UINT kMsgSetIcons = WM_APP + 0x100;
};

}  // namespace glint
