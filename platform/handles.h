// Owners for GDI, USER and kernel handles, so every resource has exactly one
// place that frees it.
#pragma once

#include <windows.h>

#include <utility>

namespace glint {

template <typename Handle, typename Traits>
class unique_any {
public:
    unique_any() = default;
    explicit unique_any(Handle h) : h_(h) {}
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    unique_any(unique_any&& other) noexcept : h_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~unique_any() { reset(); }

    Handle get() const { return h_; }
    explicit operator bool() const { return Traits::Valid(h_); }

    void reset(Handle h = Traits::Invalid()) {
        if (Traits::Valid(h_)) Traits::Close(h_);
        h_ = h;
    }
    // Hands the handle to a new owner (the clipboard, say) that frees it.
    [[nodiscard]] Handle release() { return std::exchange(h_, Traits::Invalid()); }

private:
    Handle h_ = Traits::Invalid();
};

template <typename Handle, auto CloseFn>
struct NullTraits {
    static Handle Invalid() { return nullptr; }
    static bool Valid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { CloseFn(h); }
};

struct FileTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Valid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};

struct FindTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Valid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(HANDLE h) { ::FindClose(h); }
};

inline void DeleteGdiObject(HGDIOBJ h) { ::DeleteObject(h); }

using unique_hdc = unique_any<HDC, NullTraits<HDC, ::DeleteDC>>;
using unique_hbitmap = unique_any<HBITMAP, NullTraits<HBITMAP, DeleteGdiObject>>;
using unique_hfont = unique_any<HFONT, NullTraits<HFONT, DeleteGdiObject>>;
using unique_hbrush = unique_any<HBRUSH, NullTraits<HBRUSH, DeleteGdiObject>>;
using unique_hpen = unique_any<HPEN, NullTraits<HPEN, DeleteGdiObject>>;
using unique_hrgn = unique_any<HRGN, NullTraits<HRGN, DeleteGdiObject>>;
using unique_hicon = unique_any<HICON, NullTraits<HICON, ::DestroyIcon>>;
using unique_hmenu = unique_any<HMENU, NullTraits<HMENU, ::DestroyMenu>>;
using unique_haccel = unique_any<HACCEL, NullTraits<HACCEL, ::DestroyAcceleratorTable>>;
using unique_hkey = unique_any<HKEY, NullTraits<HKEY, ::RegCloseKey>>;
using unique_handle = unique_any<HANDLE, NullTraits<HANDLE, ::CloseHandle>>;
using unique_hfile = unique_any<HANDLE, FileTraits>;
using unique_hfind = unique_any<HANDLE, FindTraits>;

// A DC from GetDC, given back with ReleaseDC.
class window_dc {
public:
    explicit window_dc(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;
    ~window_dc() {
        if (dc_) ::ReleaseDC(hwnd_, dc_);
    }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Puts back the object that a SelectObject displaced. Declare the owned
// object before this guard, so the guard deselects it before it is deleted.
class select_guard {
public:
    select_guard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    select_guard(const select_guard&) = delete;
    select_guard& operator=(const select_guard&) = delete;
    ~select_guard() {
        if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Restores a DC's state (clip region, modes, colours) on scope exit.
class saved_dc {
public:
    explicit saved_dc(HDC dc) : dc_(dc), id_(::SaveDC(dc)) {}
    saved_dc(const saved_dc&) = delete;
    saved_dc& operator=(const saved_dc&) = delete;
    ~saved_dc() {
        if (id_) ::RestoreDC(dc_, id_);
    }

private:
    HDC dc_;
    int id_;
};

}  // namespace glint
