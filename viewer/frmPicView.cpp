#include "viewer/frmPicView.h"

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "backdrop/tile_backdrop.h"
#include "platform/file_pattern.h"
#include "platform/file_source.h"
#include "platform/full_path.h"
#include "platform/long_path.h"
#include "platform/message_box.h"
#include "viewer/bmp_preview.h"
#include "viewer/frmPicView_design.h"
#include "viewer/png_preview.h"

namespace glint {

namespace {

constexpr UINT kPreviewReady = WM_APP + 1;
constexpr UINT_PTR kLoadingTimer = 1;
// A picture that takes longer than this to load gives way to a note that it
// is loading, so the previous file's picture never stays long under the
// newly selected name.
constexpr UINT kLoadingNoteMs = 200;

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
constexpr wchar_t kPngPattern[] = L"*.png";

std::wstring Unexpected(const char* what) {
    std::wstring text = L"it could not be shown";
    if (what && *what) {
        text += L" (";
        for (const char* c = what; *c; ++c)
            text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        text += L")";
    }
    return text;
}

struct Preview {
    std::shared_ptr<Picture> picture;
    std::wstring problem;  // why there is no picture
};

// The picture's pixels, scaled to the box, or why there are none.
struct Scaled {
    std::vector<std::uint32_t> pixels;
    std::wstring problem;
};

Scaled ScaleBmp(FileSource& file, int width, int height, const std::atomic<bool>& stop) {
    BmpPreview scaled = LoadBmpPreview(file, width, height, kMaxBmpPixels, &stop);
    if (scaled.problem == BmpProblem::ReadFailed) return {{}, ReadProblem(file.Error())};
    if (scaled.problem != BmpProblem::None) {
        return {{}, std::wstring(BmpProblemText(scaled.problem))};
    }
    return {std::move(scaled.pixels), {}};
}

Scaled ScalePng(FileSource& file, int width, int height, const std::atomic<bool>& stop) {
    PngPreview scaled = LoadPngPreview(file, width, height, kMaxBmpPixels, &stop);
    if (scaled.problem == PngProblem::ReadFailed) return {{}, ReadProblem(file.Error())};
    if (scaled.problem != PngProblem::None) {
        return {{}, std::wstring(PngProblemText(scaled.problem))};
    }
    return {std::move(scaled.pixels), {}};
}

// The file's picture, scaled to the preview's inner size as it is read, so
// each paint is a plain copy and no full-size picture is held. A .png file
// goes to the PNG reader, any other to the BMP reader. Every failure,
// whatever it is, comes back as the problem.
Preview LoadPreview(const std::wstring& path, bool png, int width, int height,
                    const std::atomic<bool>& stop) {
    try {
        if (path.empty()) return {nullptr, L"its name cannot be opened"};
        FileSource file(path);
        if (file.Error()) return {nullptr, ReadProblem(file.Error())};
        Scaled scaled =
            png ? ScalePng(file, width, height, stop) : ScaleBmp(file, width, height, stop);
        if (!scaled.problem.empty()) return {nullptr, std::move(scaled.problem)};
        auto picture = Picture::FromPixels({scaled.pixels.data(), width, height});
        if (!picture) return {nullptr, kNoMemory};
        return {std::move(picture), {}};
    } catch (const std::bad_alloc&) {
        // A picture near the size cap, in a process short of address space.
        return {nullptr, kNoMemory};
    } catch (const std::exception& e) {
        return {nullptr, Unexpected(e.what())};
    } catch (...) {
        return {nullptr, Unexpected(nullptr)};
    }
}

}  // namespace

frmPicView::frmPicView(const ImageBox& tile, bool listPng, const std::wstring& folder)
    : Form(frmPicView_design::kForm),
      File1(Bind(RowOf<FileListBox>(frmPicView_design::kControls, L"File1"))),
      Image1(Bind(RowOf<ImageBox>(frmPicView_design::kControls, L"Image1"))),
      tile_(tile) {
    // A folder the system cannot make a full path of lists nothing.
    unsigned long ignored = 0;
    directory_ = FullPathOf(folder, ignored);
    File1.ListFolder(directory_);
    if (listPng) File1.AddPattern(kPngPattern);
    File1.onSelectionChange = [this] { File1_Click(); };
}

void frmPicView::Form_Load() { loader_ = std::make_unique<LatestJob>(hwnd(), kPreviewReady); }

void frmPicView::Form_Paint() { TileBackdrop(*this, tile_, backdrop_); }

LRESULT frmPicView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kPreviewReady:
            if (loader_) loader_->DeliverResult();
            return 0;
        case WM_TIMER:
            if (wParam != kLoadingTimer) break;
            ::KillTimer(hwnd(), kLoadingTimer);
            if (!loading_.empty()) ShowLoading();
            return 0;
        case WM_DESTROY:
            // No job outlives the window or posts to it once it is gone.
            ::KillTimer(hwnd(), kLoadingTimer);
            File1.StopListing();
            if (loader_) loader_->Stop();
            break;
        default:
            break;
    }
    return Form::HandleMessage(message, wParam, lParam);
}

void frmPicView::ShowLoading() {
    Image1.ShowMessage(loading_ + L": loading the picture...");
    Image1.SetSize(frmPicView_design::kPreviewWidth, frmPicView_design::kPreviewHeight);
}

void frmPicView::File1_Click() {
    const std::wstring name = File1.SelectedName();
    if (name.empty() || !loader_) return;
    try {
        // Inside the single-line border of the box as it is from here on.
        const int width = ToPixels(frmPicView_design::kPreviewWidth) - 2;
        const int height = ToPixels(frmPicView_design::kPreviewHeight) - 2;
        // The listed file itself, by its full path in the long form: a name
        // such as con.bmp is that file, not a device.
        const std::wstring path = LongPathOf(directory_, name);
        const bool png = MatchesFilePattern(name, kPngPattern);
        loading_ = name;
        ::SetTimer(hwnd(), kLoadingTimer, kLoadingNoteMs, nullptr);
        loader_->Submit([this, name, path, png, width, height](const std::atomic<bool>& stop) {
            auto preview = std::make_shared<Preview>(LoadPreview(path, png, width, height, stop));
            return std::function<void()>([this, name, preview] {
                loading_.clear();
                ::KillTimer(hwnd(), kLoadingTimer);
                if (preview->picture) {
                    Image1.SetPicture(std::move(preview->picture));
                } else {
                    // Never the previous file's picture under this file's name.
                    Image1.ShowMessage(name + L": " + preview->problem);
                }
                Image1.SetSize(frmPicView_design::kPreviewWidth, frmPicView_design::kPreviewHeight);
            });
        });
    } catch (const std::bad_alloc&) {
        loading_.clear();
        Image1.ShowMessage(name + L": " + kNoMemory);
    } catch (const std::exception& e) {
        loading_.clear();
        Image1.ShowMessage(name + L": " + Unexpected(e.what()));
    } catch (...) {
        loading_.clear();
        Image1.ShowMessage(name + L": " + Unexpected(nullptr));
    }
}

}  // namespace glint
