/*
 * Reads the layout first, then has the decoder push rows through a callback into one scaler, whose
 * finished result is handed back only if the whole decode succeeds.
 */
#include "viewer/png_preview.h"

#include "platform/resample.h"
#include "png/png_codec.h"

namespace glint {

PngPreview LoadPngPreview(ByteSource& file, std::int32_t width, std::int32_t height,
                          std::size_t maxPixels, const std::atomic<bool>* stop) {
    PngLayout layout;
    if (PngProblem p = ReadPngLayout(file, maxPixels, layout, stop); p != PngProblem::None) {
        return {{}, p, S_OK};
    }
    // The layout has checked the size against the cap, far below what the
    // scaler could not keep exactly.
    auto scaler = RowScaler::Make(static_cast<std::int32_t>(layout.width),
                                  static_cast<std::int32_t>(layout.height), width, height);
    // The codec has not run yet, so there is no error of its own to pass on.
    if (!scaler) return {{}, PngProblem::TooLarge, S_OK};
    const PngDecoding decoded = DecodePng(
        file, layout,
        [&](std::int32_t y, const std::uint32_t* row) {
            // Tested before each row is added, so a stop request costs at most the row in hand.
            if (stop && stop->load(std::memory_order_relaxed)) return false;
            scaler->AddRows(y, 1, row);
            return true;
        },
        stop);
    // A failure partway drops the rows already scaled; the caller gets empty pixels, never a
    // half-filled box.
    if (decoded.problem != PngProblem::None) return {{}, decoded.problem, decoded.error};
    return {scaler->Finish(), PngProblem::None, S_OK};
}

}  // namespace glint
