#include "viewer/frmPicView.h"

#include <new>
#include <string>

#include "app/frmMain.h"
#include "backdrop/tile_backdrop.h"
#include "bmp/bmp_reader.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "viewer/frmPicView_design.h"

namespace glint {

namespace {

// Room for the largest picture the reader shows, with its headers and
// colour table; a longer file is read only that far.
constexpr std::size_t kMaxFileBytes = kMaxBmpPixels * 4 + (std::size_t{1} << 20);

std::wstring ReadProblem(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return L"the file is no longer there";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return L"another program has the file open and does not let it be read";
        case ERROR_ACCESS_DENIED:
            return L"you may not read the file";
        default:
            return L"the file could not be read (" + SystemErrorText(error) + L")";
    }
}

constexpr wchar_t kNoMemory[] = L"there is not enough memory to show it";

struct Preview {
    std::shared_ptr<Picture> picture;
    std::wstring problem;  // why there is no picture
};

// The file's picture, already scaled to the preview's inner size, so each
// paint is a plain copy and the full-size pixels are not kept.
Preview LoadPreview(const std::wstring& name, int width, int height) {
    std::vector<std::uint8_t> bytes;
    if (const unsigned long error = ReadFileBytes(name, kMaxFileBytes, bytes)) {
        return {nullptr, ReadProblem(error)};
    }
    const BmpDecodeResult decoded = DecodeBmp(bytes);
    bytes = {};
    if (!decoded.picture) return {nullptr, std::wstring(BmpProblemText(decoded.problem))};
    const DecodedBmp& full = *decoded.picture;
    const std::vector<std::uint32_t> scaled =
        Resample({full.pixels.data(), full.width, full.height}, width, height);
    auto picture = Picture::FromPixels({scaled.data(), width, height});
    if (!picture) return {nullptr, kNoMemory};
    return {std::move(picture), {}};
}

}  // namespace

frmPicView::frmPicView()
    : Form(frmPicView_design::kForm),
      File1(Get<FileListBox>(L"File1")),
      Image1(Get<ImageBox>(L"Image1")) {
    File1.onClick = [this] { File1_Click(); };
}

void frmPicView::Form_Paint() { TileBackdrop(*this, MainWindow().Image2); }

void frmPicView::File1_Click() {
    const std::wstring name = File1.SelectedName();
    if (name.empty()) return;
    // Inside the single-line border of the box as it is from here on.
    const int width = ToPixels(frmPicView_design::kPreviewWidth) - 2;
    const int height = ToPixels(frmPicView_design::kPreviewHeight) - 2;
    const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // The name carries no directory: it is read from the current one, where
    // the list was taken.
    Preview preview;
    try {
        preview = LoadPreview(name, width, height);
    } catch (const std::bad_alloc&) {
        // A picture near the size cap, in a process short of address space.
        preview = {nullptr, kNoMemory};
    }
    ::SetCursor(previous);
    if (preview.picture) {
        Image1.SetPicture(std::move(preview.picture));
    } else {
        // Never the previous file's picture under this file's name.
        Image1.ShowMessage(name + L": " + preview.problem);
    }
    Image1.SetSize(frmPicView_design::kPreviewWidth, frmPicView_design::kPreviewHeight);
}

}  // namespace glint
