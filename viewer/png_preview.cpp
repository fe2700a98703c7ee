/*
 * Loading runs in a fixed order: the layout gives the picture's size, the size makes the scaler,
 * and the decoder then pushes pixels through ScaledRows into it. The scaler holds the result until
 * Finish.
 */
#include "viewer/png_preview.h"

#include "platform/resample.h"
#include "png/png_decoder.h"

namespace glint {

namespace {

class ScaledRows final : public PngRowSink {
public:
    explicit ScaledRows(RowScaler& scaler) : scaler_(scaler) {}
    // Returns true every time, so this sink does not end a decode itself; cancelling goes through
    // `stop`.
    bool Row(std::int32_t y, const std::uint32_t* row) override {
        scaler_.AddRows(y, 1, row);
        return true;
    }
    bool TakesRowParts() const override { return true; }
    bool RowPart(std::int32_t y, std::int32_t x, std::int32_t count,
                 const std::uint32_t* pixels) override {
        scaler_.AddRowPart(y, x, count, pixels);
        return true;
    }

private:
    // Borrowed, so the scaler must outlive this sink.
    RowScaler& scaler_;
};

}  // namespace

PngPreview LoadPngPreview(ByteSource& file, std::int32_t width, std::int32_t height,
                          std::size_t maxPixels, const std::atomic<bool>* stop) {
    PngLayout layout;
    if (PngProblem p = ReadPngLayout(file, maxPixels, layout, stop); p != PngProblem::None) {
        return {{}, p};
    }
    // The layout has checked the size against the cap, far below what the
    // scaler could not keep exactly.
    auto scaler = RowScaler::Make(static_cast<std::int32_t>(layout.width),
                                  static_cast<std::int32_t>(layout.height), width, height);
    // Checked before the dereference below; any refusal by Make is reported as TooLarge.
    if (!scaler) return {{}, PngProblem::TooLarge};
    ScaledRows rows(*scaler);
    // A failure or stop midway drops the rows already scaled, so the caller gets no partial
    // picture.
    if (PngProblem p = DecodePngRows(file, layout, rows, stop); p != PngProblem::None) {
        return {{}, p};
    }
    return {scaler->Finish(), PngProblem::None};
}

}  // namespace glint
