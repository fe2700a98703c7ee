/*
 * Retries opening the clipboard until it succeeds or time runs out.
 */
#include "platform/clipboard.h"

namespace glint {

clipboard_guard::clipboard_guard(HWND owner, DWORD timeoutMs) {
    const ULONGLONG start = ::GetTickCount64();
    while (true) {
        if (::OpenClipboard(owner)) {
            open_ = true;
            error_ = 0;
            return;
        }
        error_ = ::GetLastError();
        // Tested after a try, so even a zero timeout tries once.
        if (::GetTickCount64() - start >= timeoutMs) return;
        ::Sleep(10);
    }
}

}  // namespace glint
