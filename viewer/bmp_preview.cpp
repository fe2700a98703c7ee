/*
 * Connects the BMP decoder to the row scaler. The header is read first because its dimensions size
 * the scaler; decoded rows then pass through ScaledRows into it, and Finish yields the box's
 * pixels. Each failure returns early with its problem and no pixels.
 */
#include "viewer/bmp_preview.h"

#include "platform/resample.h"

namespace glint {

namespace {

class ScaledRows final : public BmpRowSink {
public:
    ScaledRows(RowScaler& scaler, const std::atomic<bool>* stop) : scaler_(scaler), stop_(stop) {}
    bool Rows(std::int32_t top, std::int32_t count, const std::uint32_t* row) override {
        // Returning false tells the decoder to stop. Relaxed order is enough because the flag
        // guards no other data.
        if (stop_ && stop_->load(std::memory_order_relaxed)) return false;
        scaler_.AddRows(top, count, row);
        return true;
    }
    bool TakesRowParts() const override { return true; }
    bool RowPart(std::int32_t y, std::int32_t x, std::int32_t count,
                 const std::uint32_t* pixels) override {
        if (stop_ && stop_->load(std::memory_order_relaxed)) return false;
        scaler_.AddRowPart(y, x, count, pixels);
        return true;
    }

private:
    // Borrowed, so the scaler must outlive this sink.
    RowScaler& scaler_;
    const std::atomic<bool>* stop_;
};

}  // namespace

BmpPreview LoadBmpPreview(ByteSource& file, std::int32_t width, std::int32_t height,
                          std::size_t maxPixels, const std::atomic<bool>* stop) {
    BmpHeader header;
    if (BmpProblem p = ReadBmpHeader(file, maxPixels, header); p != BmpProblem::None) {
        return {{}, p};
    }
    // Sums this scaler cannot keep exactly would need a picture of billions
    // of pixels, far above the cap.
    auto scaler = RowScaler::Make(header.layout.width, header.layout.height, width, height);
    if (!scaler) return {{}, BmpProblem::TooLarge};
    ScaledRows rows(*scaler, stop);
    // Handed to Finish only after decoding, when every row has been seen.
    bool alphaUnset = false;
    if (BmpProblem p = DecodeBmpRows(file, header, rows, alphaUnset); p != BmpProblem::None) {
        return {{}, p};
    }
    return {scaler->Finish(alphaUnset), BmpProblem::None};
}

}  // namespace glint
