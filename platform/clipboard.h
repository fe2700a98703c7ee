// The system clipboard, opened for a bounded time and always closed again.
#pragma once

#include <windows.h>

namespace glint {

class clipboard_guard {
public:
    // Another program may hold the clipboard for a moment; keep trying, in
    // short steps, for up to `timeoutMs`.
    clipboard_guard(HWND owner, DWORD timeoutMs);
    clipboard_guard(const clipboard_guard&) = delete;
    clipboard_guard& operator=(const clipboard_guard&) = delete;
    ~clipboard_guard() {
        if (open_) ::CloseClipboard();
    }
    explicit operator bool() const { return open_; }
    // Closes now rather than at scope exit; returns whether the close worked.
    bool Close() {
        if (!open_) return true;
        open_ = false;
        return ::CloseClipboard() != FALSE;
    }
    DWORD Error() const { return error_; }

private:
    bool open_ = false;
    DWORD error_ = 0;
};

}  // namespace glint
