// COM for the system's codecs: an owner for interface pointers, the
// apartment a thread joins for the time it uses them, and objects created
// through ole32, which is loaded from the system folder the first time a
// codec is wanted (the program does not import it at start).
#pragma once

#include <objbase.h>
#include <windows.h>

#include <utility>

namespace glint {

// Owns one reference to a COM object.
template <typename Interface>
class com_ptr {
public:
    com_ptr() = default;
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    com_ptr& operator=(com_ptr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ~com_ptr() { reset(); }

    Interface* get() const { return p_; }
    Interface* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    // For a call that hands back a new reference; whatever was held goes first.
    Interface** put() {
        reset();
        return &p_;
    }
    // The same, as the void** that creation calls take.
    void** put_void() { return reinterpret_cast<void**>(put()); }

private:
    Interface* p_ = nullptr;
};

// The calling thread in the multithreaded apartment from construction to
// destruction; a thread already in an apartment stays in its own. Declare
// it before the com_ptrs it serves, so they are released first.
class com_apartment {
public:
    com_apartment();
    ~com_apartment();
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
    // S_OK when COM can be used on this thread, else why not.
    HRESULT result() const { return result_; }

private:
    HRESULT result_ = E_FAIL;
    bool joined_ = false;
};

// CoCreateInstance for an in-process server; REGDB_E_CLASSNOTREG (or the
// loader's error) when ole32 or the class is missing.
HRESULT CreateComObject(REFCLSID classId, REFIID interfaceId, void** object);

}  // namespace glint
