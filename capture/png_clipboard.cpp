// The PNG beside the bitmap on the clipboard: the promise with the capture,
// the file made with the save's own encoder when it is asked for.
#include "capture/png_clipboard.h"

#include <cstring>

#include "capture/save/dib_save.h"
#include "platform/clipboard.h"
#include "platform/picture.h"
#include "png/png_codec.h"
#include "png/png_pixels.h"

namespace glint {

namespace {

// As long as a capture's own wait for the clipboard: at exit another
// program holding it costs the user only a moment, never a hang.
constexpr DWORD kClipboardWaitMs = 1000;

}  // namespace

UINT PngClipboardFormat() {
    static const UINT format = ::RegisterClipboardFormatW(L"PNG");
    return format;
}

void PngOnClipboard::Offer() {
    // A null handle: the data comes with WM_RENDERFORMAT, when asked for.
    if (const UINT format = PngClipboardFormat()) ::SetClipboardData(format, nullptr);
}

HGLOBAL PngOnClipboard::Render() const {
    const std::optional<DibPixels> dib = SharedDibPixels(picture_);
    if (!dib) return nullptr;
    // At 16 and 8 bits widened as the saved PNG files are.
    const std::optional<PngPixels> pixels = PngPixelsOf(dib->description, dib->rows);
    if (!pixels) return nullptr;
    const PngEncoding png = EncodePng(*pixels);
    if (png.bytes.empty()) return nullptr;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, png.bytes.size());
    if (!memory) return nullptr;
    void* bytes = ::GlobalLock(memory);
    if (!bytes) {
        ::GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(bytes, png.bytes.data(), png.bytes.size());
    ::GlobalUnlock(memory);
    return memory;
}

void PngOnClipboard::Put() const {
    HGLOBAL memory = Render();
    if (!memory) return;
    // The clipboard owns the memory once it takes it; not taken, it is ours.
    if (!::SetClipboardData(PngClipboardFormat(), memory)) ::GlobalFree(memory);
}

std::optional<LRESULT> PngOnClipboard::HandleMessage(HWND window, UINT message, WPARAM wParam) {
    switch (message) {
        case WM_RENDERFORMAT:
            // The program asking holds the clipboard open meanwhile.
            if (static_cast<UINT>(wParam) != PngClipboardFormat() || !picture_) return 0;
            Put();
            return 0;
        case WM_RENDERALLFORMATS: {
            // This window is going: the PNG is made now, so it stays on the
            // clipboard after the program, unless another program has put
            // something else there meanwhile.
            if (!picture_) return 0;
            clipboard_guard clipboard(window, kClipboardWaitMs);
            if (clipboard && ::GetClipboardOwner() == window) Put();
            picture_.reset();
            return 0;
        }
        case WM_DESTROYCLIPBOARD:
            picture_.reset();
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace glint
