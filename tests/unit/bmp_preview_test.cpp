// The viewer's path from a file to its preview: the headers are read and
// checked before any pixel, the pixels no further than the picture takes,
// and pictures of millions of rows or columns, from a kilobyte of RLE or a
// few megabytes of stripes, come out as the exact averages in the box.
#include "viewer/bmp_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "platform/resample.h"
#include "tests/support/reference_bmp.h"
#include "tests/unit/bmp_problem_print.h"

namespace glint {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kBoxW = 267, kBoxH = 211;

// A file of `size` bytes that begins with `start` and goes on with `filler`,
// made up as it is read; it remembers how far and how much was read, and can
// fail or end early from a given offset on.
class MadeUpFile final : public ByteSource {
public:
    MadeUpFile(Bytes start, std::uint64_t size, std::uint8_t filler = 'x')
        : start_(std::move(start)), size_(size), filler_(filler) {}
    std::uint64_t Size() const override { return size_; }
    std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset + out.size() > failFrom_ && out.size() > 0) return std::nullopt;
        const std::uint64_t end = std::min<std::uint64_t>(endsAt_, size_);
        if (offset >= end) return 0;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), end - offset));
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint64_t at = offset + k;
            out[k] = at < start_.size() ? start_[static_cast<std::size_t>(at)] : filler_;
        }
        furthest_ = std::max(furthest_, offset + count);
        total_ += count;
        return count;
    }
    std::uint64_t furthest() const { return furthest_; }
    std::uint64_t total() const { return total_; }
    void FailFrom(std::uint64_t offset) { failFrom_ = offset; }
    void EndAt(std::uint64_t offset) { endsAt_ = offset; }

private:
    Bytes start_;
    std::uint64_t size_;
    std::uint8_t filler_;
    std::uint64_t furthest_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t failFrom_ = ~std::uint64_t{0};
    std::uint64_t endsAt_ = ~std::uint64_t{0};
};

// An 8-bit RLE file's headers and colour table, the stream to follow.
Bytes RleHeader(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& colours,
                std::size_t streamBytes) {
    return MadeUpBmpHeader(width, height, 8, kBiRle8, colours, streamBytes);
}

TEST(BmpPreviewTest, AFileThatIsNotABitmapIsRefusedAfterItsFirstBytes) {
    const struct {
        const char* what;
        Bytes start;
        BmpProblem problem;
    } cases[] = {
        {"200 MB of text", {'T', 'e', 'x', 't'}, BmpProblem::NotBmp},
        // 100,000 x 100,000 in the header of a 200 MB file: over the cap.
        {"a picture over the cap",
         [] {
             Bytes b = RleHeader(100000, 100000, {0, 0xffffff}, 0);
             b[30] = 0;  // uncompressed
             return b;
         }(),
         BmpProblem::TooLarge},
        {"a header size no format uses", [] {
             Bytes b = RleHeader(4, 4, {0}, 0);
             b[14] = 66;
             return b;
         }(), BmpProblem::BadHeaderSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MadeUpFile file(c.start, 200'000'000);
        EXPECT_EQ(LoadBmpPreview(file, kBoxW, kBoxH).problem, c.problem);
        EXPECT_LE(file.total(), kBmpHeadBytes) << "read before the header was checked";
    }
}

TEST(BmpPreviewTest, PixelsAreReadNoFurtherThanThePictureTakes) {
    // A 24-bit 640 x 480 capture followed by 100 MB of anything.
    DibDescription dib{640, 480, 24, kBiRgb, {}, {}};
    const Bytes capture = EncodeBmpFile(dib, Bytes(DibStride(640, 24) * 480, 0x40));
    ASSERT_FALSE(capture.empty());
    MadeUpFile file(capture, capture.size() + 100'000'000);
    const BmpPreview preview = LoadBmpPreview(file, kBoxW, kBoxH);
    ASSERT_EQ(preview.problem, BmpProblem::None);
    EXPECT_EQ(file.furthest(), capture.size());
    EXPECT_EQ(preview.pixels.front(), 0xff404040u);

    // An RLE stream ends at its end-of-bitmap code: what comes after is
    // read at most a chunk's length ahead.
    const Bytes stream = {4, 1, 0, 0, 4, 2, 0, 1};
    Bytes rle = RleHeader(4, 2, {0, 0xff0000, 0x00ff00}, stream.size());
    rle.insert(rle.end(), stream.begin(), stream.end());
    MadeUpFile rleFile(rle, rle.size() + 100'000'000);
    EXPECT_EQ(LoadBmpPreview(rleFile, kBoxW, kBoxH).problem, BmpProblem::None);
    EXPECT_LE(rleFile.furthest(), rle.size() + 64 * 1024);
}

TEST(BmpPreviewTest, AFileThatFailsOrShrinksWhileItIsReadSaysSo) {
    DibDescription dib{100, 100, 32, kBiRgb, {}, {}};
    const Bytes picture = EncodeBmpFile(dib, Bytes(DibStride(100, 32) * 100, 7));
    {
        MadeUpFile file(picture, picture.size());
        file.FailFrom(20'000);
        EXPECT_EQ(LoadBmpPreview(file, kBoxW, kBoxH).problem, BmpProblem::ReadFailed);
    }
    {
        MadeUpFile file(picture, picture.size());
        file.FailFrom(0);
        EXPECT_EQ(LoadBmpPreview(file, kBoxW, kBoxH).problem, BmpProblem::ReadFailed);
    }
    {
        MadeUpFile file(picture, picture.size());
        file.EndAt(20'000);  // cut short after it was opened
        EXPECT_EQ(LoadBmpPreview(file, kBoxW, kBoxH).problem, BmpProblem::Truncated);
    }
    std::atomic<bool> stop{true};
    MadeUpFile file(picture, picture.size());
    EXPECT_EQ(LoadBmpPreview(file, kBoxW, kBoxH, kMaxBmpPixels, &stop).problem, BmpProblem::Stopped);
}

TEST(BmpPreviewTest, AKilobyteOfRleSixteenMillionRowsTall) {
    // 1 x 16,086,020, bottom-up: a few hundred rows of colour at the bottom,
    // then the end-of-bitmap code; the rest is transparent.
    constexpr std::int32_t kHeight = 16'086'020;
    Bytes stream;
    std::vector<std::uint32_t> rowColours;  // stored order, bottom row first
    for (int k = 0; k < 240; ++k) {
        const std::uint8_t index = static_cast<std::uint8_t>(1 + k % 3);
        stream.insert(stream.end(), {1, index, 0, 0});
        rowColours.push_back(index);
    }
    stream.insert(stream.end(), {0, 1});
    const std::vector<std::uint32_t> colours = {0, 0xffffff, 0x808080, 0x2050a0};
    Bytes file = RleHeader(1, kHeight, colours, stream.size());
    file.insert(file.end(), stream.begin(), stream.end());
    ASSERT_LE(file.size(), 1100u);
    MemorySource source(file);
    const BmpPreview preview = LoadBmpPreview(source, kBoxW, kBoxH);
    ASSERT_EQ(preview.problem, BmpProblem::None);

    // The same rows given to the scaler by hand.
    auto scaler = RowScaler::Make(1, kHeight, kBoxW, kBoxH);
    ASSERT_TRUE(scaler);
    for (std::size_t k = 0; k < rowColours.size(); ++k) {
        const std::uint32_t pixel = 0xff000000u | colours[rowColours[k]];
        scaler->AddRows(kHeight - 1 - static_cast<std::int32_t>(k), 1, &pixel);
    }
    EXPECT_EQ(preview.pixels, scaler->Finish());
    EXPECT_EQ(preview.pixels.front(), 0u) << "the skipped rows are transparent black";
}

TEST(BmpPreviewTest, NineMillionStripesAreMidGrey) {
    // 9,000,000 x 4 at 1 bpp, black and white columns: 4.5 MB.
    constexpr std::int32_t kWidth = 9'000'000;
    const std::size_t stride = (kWidth + 31) / 32 * 4;
    Bytes file = MadeUpBmpHeader(kWidth, 4, 1, kBiRgb, {0x000000, 0xffffff}, stride * 4);
    file.resize(file.size() + stride * 4, 0x55);
    MemorySource source(file);
    const BmpPreview preview = LoadBmpPreview(source, kBoxW, kBoxH);
    ASSERT_EQ(preview.problem, BmpProblem::None);
    ASSERT_EQ(preview.pixels.size(), std::size_t{kBoxW} * kBoxH);
    for (std::uint32_t pixel : preview.pixels) {
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t level = (pixel >> (8 * c)) & 0xff;
            ASSERT_TRUE(level == 127 || level == 128) << std::hex << pixel;
        }
        ASSERT_EQ(pixel >> 24, 0xffu);
    }
}

TEST(BmpPreviewTest, APreviewIsTheWholePictureScaled) {
    // Bottom-up, top-down and RLE, against the decoded picture scaled row by row.
    DibDescription dib{333, 77, 8, kBiRgb, {}, {}};
    for (std::uint32_t i = 0; i < 256; ++i) dib.colourTable.push_back(i * 0x010305u & 0xffffff);
    Bytes rows(DibStride(333, 8) * 77);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 7 + i / 333);
    Bytes bottomUp = EncodeBmpFile(dib, rows);
    Bytes topDown = bottomUp;
    topDown[25] = 0xff;  // height -77: the same rows read the other way
    topDown[22] = static_cast<std::uint8_t>(-77 & 0xff);
    topDown[23] = topDown[24] = 0xff;
    for (const Bytes* file : {&bottomUp, &topDown}) {
        const BmpDecodeResult whole = DecodeBmp(*file);
        ASSERT_TRUE(whole.picture);
        MemorySource source(*file);
        for (const auto& [w, h] : {std::pair{kBoxW, kBoxH}, std::pair{20, 500}, std::pair{1, 1}}) {
            EXPECT_EQ(LoadBmpPreview(source, w, h).pixels,
                      Resample({whole.picture->pixels.data(), 333, 77}, w, h));
        }
    }
}

// Records the largest read.
class LargestRead final : public ByteSource {
public:
    explicit LargestRead(const Bytes& bytes) : inner_(bytes) {}
    std::uint64_t Size() const override { return inner_.Size(); }
    std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        largest = std::max(largest, out.size());
        return inner_.Read(offset, out);
    }
    std::size_t largest = 0;

private:
    MemorySource inner_;
};

TEST(BmpPreviewTest, RowsWiderThanAPartAreReadAndScaledAPartAtATime) {
    // 200,001 pixels a row at every uncompressed depth, bottom-up and
    // top-down: the preview is the whole picture scaled, and no read takes
    // more than a part of a row.
    for (std::uint16_t bits : {std::uint16_t{1}, std::uint16_t{4}, std::uint16_t{8},
                               std::uint16_t{16}, std::uint16_t{24}, std::uint16_t{32}}) {
        SCOPED_TRACE(bits);
        constexpr std::int32_t kWidth = 200'001, kHeight = 3;
        const std::size_t stride = (std::size_t{kWidth} * bits + 31) / 32 * 4;
        std::vector<std::uint32_t> colours;
        if (bits <= 8) {
            for (std::uint32_t c = 0; c < (1u << bits); ++c)
                colours.push_back(c * 0x030507u & 0xffffff);
        }
        Bytes file = MadeUpBmpHeader(kWidth, kHeight, bits, kBiRgb, colours, stride * kHeight);
        const std::size_t head = file.size();
        file.resize(head + stride * kHeight);
        for (std::size_t k = head; k < file.size(); ++k) {
            file[k] = static_cast<std::uint8_t>((k * 2654435761u) >> 13);
        }
        const BmpDecodeResult whole = DecodeBmp(file);
        ASSERT_TRUE(whole.picture);
        LargestRead source(file);
        EXPECT_EQ(LoadBmpPreview(source, kBoxW, kBoxH).pixels,
                  Resample({whole.picture->pixels.data(), kWidth, kHeight}, kBoxW, kBoxH));
        EXPECT_LE(source.largest, std::size_t{kBmpRowPartPixels} / 8 * bits);
    }
}

TEST(BmpPreviewTest, WideRleRowsAreHeldOnlyAsAWindow) {
    // 200,001 x 4 in RLE8 and RLE4: runs, stored runs and moves right that
    // cross the window's edge, a row left early, a move up past a row, and
    // the end before the last row; against the whole picture scaled.
    constexpr std::int32_t kWidth = 200'001, kHeight = 4;
    std::vector<std::uint32_t> colours;
    for (std::uint32_t c = 0; c < 16; ++c) colours.push_back(c * 0x0f0b07u & 0xffffff);
    for (std::uint32_t compression : {kBiRle8, kBiRle4}) {
        SCOPED_TRACE(compression);
        Bytes stream;
        std::uint32_t seed = 1;
        const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
        for (int row = 0; row < 3; ++row) {
            // Row 1 is left early; after row 2 a move up skips row 3.
            const std::int64_t upTo = row == 1 ? 70'000 : kWidth;
            std::int64_t x = 0;
            while (x + 300 < upTo) {
                switch (next() % 3) {
                    case 0: {
                        const auto n = static_cast<std::uint8_t>(1 + next() % 255);
                        stream.insert(stream.end(), {n, static_cast<std::uint8_t>(next() % 16)});
                        x += n;
                        break;
                    }
                    case 1: {
                        const auto n = static_cast<std::uint8_t>(3 + next() % 200);
                        stream.insert(stream.end(), {0, n});
                        const std::size_t bytes = compression == kBiRle8 ? n : (n + 1u) / 2;
                        for (std::size_t k = 0; k < bytes; ++k) {
                            stream.push_back(static_cast<std::uint8_t>(
                                compression == kBiRle8 ? next() % 16 : next() & 0xff));
                        }
                        if (bytes % 2 != 0) stream.push_back(0);
                        x += n;
                        break;
                    }
                    default: {
                        const auto right = static_cast<std::uint8_t>(next() % 256);
                        stream.insert(stream.end(), {0, 2, right, 0});
                        x += right;
                        break;
                    }
                }
            }
            if (row == 2) {
                stream.insert(stream.end(), {0, 2, 0, 1});  // up a row, the same column
            }
            stream.insert(stream.end(), {0, 0});
        }
        stream.insert(stream.end(), {0, 1});
        Bytes file = MadeUpBmpHeader(kWidth, kHeight, compression == kBiRle8 ? 8 : 4, compression,
                                     colours, stream.size());
        file.insert(file.end(), stream.begin(), stream.end());
        const BmpDecodeResult whole = DecodeBmp(file);
        ASSERT_TRUE(whole.picture);
        MemorySource source(file);
        for (const auto& [w, h] : {std::pair{kBoxW, kBoxH}, std::pair{1, 1}, std::pair{777, 3}}) {
            EXPECT_EQ(LoadBmpPreview(source, w, h).pixels,
                      Resample({whole.picture->pixels.data(), kWidth, kHeight}, w, h));
        }
    }
}

}  // namespace
}  // namespace glint
