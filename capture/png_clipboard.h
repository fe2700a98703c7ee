// The capture as a PNG on the clipboard beside its bitmap: chat programs and
// browsers read the registered "PNG" format first and take a bitmap only
// without it. The PNG is offered with the bitmap and made only when a
// program asks for it (or, at exit, for whatever programs ask later), so a
// capture costs nothing more.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <utility>

namespace glint {

class Picture;

// The registered "PNG" clipboard format; 0 when it cannot be registered.
UINT PngClipboardFormat();

// The PNG of the capture on the clipboard, made on demand from the picture
// the capture was read back as (its pixels are the bitmap's), for the window
// that owns the clipboard.
class PngOnClipboard {
public:
    // With the clipboard open and the bitmap just put there: promises the
    // PNG too, made when it is asked for. A promise the clipboard refuses
    // leaves the bitmap alone.
    static void Offer();

    // The picture the PNG promised with the last capture is made from.
    void Hold(std::shared_ptr<const Picture> picture) { picture_ = std::move(picture); }

    // The clipboard's messages to its owner `window`: the PNG made when a
    // program asks for it, made before `window` goes (at exit), and the
    // picture let go when the clipboard is emptied. Nothing for any other
    // message.
    std::optional<LRESULT> HandleMessage(HWND window, UINT message, WPARAM wParam);

private:
    // The PNG file's bytes in clipboard memory; null when it cannot be made.
    HGLOBAL Render() const;
    // Renders into the clipboard, already open.
    void Put() const;

    std::shared_ptr<const Picture> picture_;
};

}  // namespace glint
