// Scaling 32-bit pictures to another size, width and height independently,
// a source row at a time, so that a picture of any height costs no more
// memory than the box it is scaled into and one of its rows.
// Portable: no Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace glint {

// Pixels as 0xAARRGGBB, rows top-down, `width` pixels a row with nothing
// between rows.
struct PixelsView {
    const std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The largest box side the scaler makes.
inline constexpr std::int32_t kMaxScaledSide = 32767;

// Shrinking averages every source pixel over the area it covers; enlarging
// interpolates linearly between the two nearest source pixels. Each axis on
// its own, each channel (alpha included) alike. The weights are whole
// numbers that add up to the same total for every output pixel, and every
// sum is kept exactly, so each output channel is the true weighted mean
// rounded to the nearest level (halves up), whatever the sizes.
class RowScaler {
public:
    // Which loops do the work: the SSE2 ones where the processor has them,
    // or the plain ones everywhere (the two give the same pixels).
    enum class Loops { Fastest, Plain };

    // A scaler from sourceWidth x sourceHeight to width x height. Nothing
    // when a size is not positive, a box side is above kMaxScaledSide, or
    // the sums could not be kept exactly; none of that happens for a
    // picture under a few billion pixels.
    static std::optional<RowScaler> Make(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                         std::int32_t width, std::int32_t height,
                                         Loops loops = Loops::Fastest);

    // Source rows top .. top + count - 1 (the top row is 0), every one of
    // them equal to `row`, sourceWidth pixels. Rows may come in any order,
    // each at most once; a row never given counts as 0x00000000. Rows
    // outside the picture are ignored.
    void AddRows(std::int32_t top, std::int32_t count, const std::uint32_t* row);

    // Pixels x .. x + count - 1 of source row y, so a row wider than memory
    // allows at once comes a part at a time: a row's parts in order from
    // its left, each pixel once, add up to the whole row given to AddRows;
    // the row counts once its last pixel has come. No other row may come
    // between a row's parts.
    void AddRowPart(std::int32_t y, std::int32_t x, std::int32_t count,
                    const std::uint32_t* pixels);

    // The scaled picture, width * height pixels, top row first. With
    // `opaque`, every alpha is 0xFF. Once only.
    std::vector<std::uint32_t> Finish(bool opaque = false);

    // Bytes the scaler holds while it works.
    std::size_t WorkingBytes() const;

    // How each source index of one axis spreads over the target indices.
    struct Axis {
        std::int64_t source = 0;
        std::int64_t target = 0;
        bool shrink = false;     // area average; otherwise linear interpolation
        std::int64_t total = 0;  // the weights of every target index add up to this
        // Linear only, per target index: the left source index and the
        // weights of it and of the next one.
        std::vector<std::int32_t> left;
        std::vector<std::int32_t> leftWeight;
        std::vector<std::int32_t> rightWeight;
    };

private:
    RowScaler() = default;
    // Adds line_ (with `sums`; otherwise rows of 0) for source rows top ..
    // top + count - 1 into the target rows they touch.
    void AddLine(std::int64_t top, std::int64_t count, bool sums);
    double* SumsOf(std::size_t targetRow);
    void FinishRow(std::size_t targetRow);

    Axis x_;
    Axis y_;
    Loops loops_ = Loops::Fastest;
    bool widthFirst_ = false;  // the source is wider than the box: each row shrinks first
    std::size_t columns_ = 0;  // sums per row: the box's width, or the source's when narrower
    std::vector<std::uint32_t> out_;  // the scaled picture, row by row as rows are done
    // Per target row: the weight of the source rows it has had (done at the
    // axis's total), and which of the slots holds its sums (-1: none yet).
    std::vector<std::int64_t> received_;
    std::vector<std::int32_t> slotOf_;
    // Sums of target rows in progress, columns_ x 4 channels each, whole
    // numbers below 2^53; rows given in order keep two or three of them.
    std::vector<std::vector<double>> slots_;
    std::vector<std::int32_t> freeSlots_;
    std::vector<double> line_;     // one row in columns_ x 4, as it is added
    std::vector<double> widened_;  // a finished row widened to the box, when the source is narrower
    // Width first with the SSE2 loops: per target column its first source
    // pixel, its number of source pixels and their weights, two by two.
    std::vector<std::int32_t> tapFirst_;
    std::vector<std::int32_t> tapCount_;
    std::vector<std::int32_t> tapBegin_;
    std::vector<std::int32_t> tapPairs_;
    // Linear rows: per source row, the first and one past the last target
    // row it touches.
    std::vector<std::int32_t> rowFirst_;
    std::vector<std::int32_t> rowEnd_;
};

// Scales a whole picture, its rows given in order. Empty when either size
// is not positive or RowScaler refuses the sizes.
std::vector<std::uint32_t> Resample(PixelsView source, std::int32_t width, std::int32_t height,
                                    RowScaler::Loops loops = RowScaler::Loops::Fastest);

}  // namespace glint
