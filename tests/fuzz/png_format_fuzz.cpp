// libFuzzer target: any bytes through the viewer's whole PNG path, at its
// own pixel cap: the check, then the decoder, each row into the scalers of
// the viewer's boxes at 96 and 120 dpi and a few others, with what must
// hold for every input. The sanitizers catch any read outside the input and
// any overflow; the checks below catch a check that passes what it must
// not. libpng is the second opinion: what the check passes, libpng must
// read with the same header, the parts handed to the decoder must read as
// the file does, and where both decode a picture, the pixels are the same.
// Each input goes through twice: as it is, and with every chunk's CRC made
// right, so that bent chunks reach the checks behind the CRC's.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <csetjmp>

#include "bmp/bmp_reader.h"
#include "platform/resample.h"
#include "png/png_decoder.h"
#include "png/png_format.h"

namespace {

constexpr std::size_t kPixelCap = glint::kMaxBmpPixels;
// Pictures up to this size are decoded whole by libpng too.
constexpr std::size_t kWholeCap = std::size_t{1} << 20;

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Verdict {
    bool header = false;  // libpng read the header
    bool pixels = false;  // and every pixel
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

Verdict ReadWithLibpng(const std::vector<std::uint8_t>& file, bool whole) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Verdict verdict;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return verdict;
    verdict.header = true;
    verdict.width = image.width;
    verdict.height = image.height;
    if (whole) {
        image.format = PNG_FORMAT_BGRA;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        verdict.pixels = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    }
    png_image_free(&image);
    return verdict;
}

struct Reading {
    const std::vector<std::uint8_t>* file;
    std::size_t at;
};

void Take(png_structp png, png_bytep data, png_size_t n) {
    auto* in = static_cast<Reading*>(png_get_io_ptr(png));
    if (in->at + n > in->file->size()) png_error(png, "short");
    std::copy_n(in->file->begin() + static_cast<std::ptrdiff_t>(in->at), n, data);
    in->at += n;
}

void Quiet(png_structp, png_const_charp) {}

// libpng's pixels as the viewer's decoder gives them (0xAARRGGBB: palette
// and grey expanded, the transparency as alpha, the top eight bits of each
// sample) into `pixels`, width * height of them; false where it refuses.
bool ReadPixelsWithLibpng(const std::vector<std::uint8_t>& file, std::uint32_t width,
                          std::uint32_t height, std::uint32_t* pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Quiet);
    png_infop info = png_create_info_struct(png);
    Reading in{&file, 0};
    std::vector<png_bytep> rows(height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, Take);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(pixels + std::size_t{y} * width);
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Every row into each box's scaler, and kept whole for a small picture.
class Boxes final : public glint::PngRowSink {
public:
    Boxes(const glint::PngLayout& layout, bool keep) : width_(layout.width), keep_(keep) {
        // 96 and 120 dpi's preview boxes, one pixel, and boxes of odd shapes.
        constexpr std::int32_t kBoxes[][2] = {{320, 240}, {400, 300}, {1, 1}, {37, 5}, {3, 700}};
        for (const auto& box : kBoxes) {
            auto scaler =
                glint::RowScaler::Make(static_cast<std::int32_t>(layout.width),
                                       static_cast<std::int32_t>(layout.height), box[0], box[1]);
            Require(scaler.has_value(), "a scaler for every size within the cap");
            scalers_.push_back(std::move(*scaler));
            sizes_.push_back(static_cast<std::size_t>(box[0]) * static_cast<std::size_t>(box[1]));
        }
    }
    bool Row(std::int32_t y, const std::uint32_t* row) override {
        Require(y == next_++ && x_ == 0, "rows in order, each once");
        for (glint::RowScaler& s : scalers_) s.AddRows(y, 1, row);
        if (keep_) whole.insert(whole.end(), row, row + width_);
        return true;
    }
    bool TakesRowParts() const override { return true; }
    bool RowPart(std::int32_t y, std::int32_t x, std::int32_t count,
                 const std::uint32_t* pixels) override {
        Require(y == next_ && x == x_ && count > 0 && x + count <= std::int64_t{width_},
                "a row's parts in order, each pixel once");
        for (glint::RowScaler& s : scalers_) s.AddRowPart(y, x, count, pixels);
        if (keep_) whole.insert(whole.end(), pixels, pixels + count);
        x_ += count;
        if (x_ == static_cast<std::int32_t>(width_)) {
            x_ = 0;
            ++next_;
        }
        return true;
    }
    void Finish() {
        for (std::size_t i = 0; i < scalers_.size(); ++i) {
            Require(scalers_[i].Finish().size() == sizes_[i], "every box filled");
        }
    }
    std::vector<std::uint32_t> whole;

private:
    std::uint32_t width_;
    bool keep_;
    std::int32_t next_ = 0;
    std::int32_t x_ = 0;
    std::vector<glint::RowScaler> scalers_;
    std::vector<std::size_t> sizes_;
};

void DecodeAndScale(const std::vector<std::uint8_t>& file, const glint::PngLayout& layout) {
    const std::uint64_t pixels = std::uint64_t{layout.width} * layout.height;
    const bool small = pixels <= kWholeCap;
    glint::MemorySource source(file);
    Boxes boxes(layout, small);
    const glint::PngProblem problem = glint::DecodePngRows(source, layout, boxes);
    if (problem != glint::PngProblem::None) {
        Require(!glint::PngProblemText(problem).empty(), "every problem has a text");
        Require(problem != glint::PngProblem::InterlacedTooLarge ||
                    (layout.interlaced && pixels > glint::kMaxInterlacedPixels),
                "only interlaced pictures above their cap are refused for their size");
        return;
    }
    boxes.Finish();
    if (!small) return;
    Require(boxes.whole.size() == pixels, "every row");
    std::vector<std::uint32_t> theirs(static_cast<std::size_t>(pixels));
    if (ReadPixelsWithLibpng(file, layout.width, layout.height, theirs.data())) {
        Require(theirs == boxes.whole, "the pixels libpng reads");
    }
}

// The file with the CRC of every chunk that lies whole inside it made right.
std::vector<std::uint8_t> WithRightCrcs(std::vector<std::uint8_t> file) {
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::uint32_t length = (std::uint32_t{file[at]} << 24) |
                                     (std::uint32_t{file[at + 1]} << 16) |
                                     (std::uint32_t{file[at + 2]} << 8) | file[at + 3];
        if (length > file.size() - at - 12) break;
        const std::uint32_t crc =
            glint::PngCrc32(std::span(file).subspan(at + 4, 4 + std::size_t{length}));
        const std::size_t end = at + 8 + length;
        for (int k = 0; k < 4; ++k)
            file[end + static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>(crc >> (24 - 8 * k));
        at = end + 4;
    }
    return file;
}

void CheckOne(const std::vector<std::uint8_t>& file) {
    const std::size_t size = file.size();
    glint::MemorySource source(file);
    glint::PngLayout layout;
    const glint::PngProblem problem = glint::ReadPngLayout(source, kPixelCap, layout);
    if (problem != glint::PngProblem::None) {
        Require(!glint::PngProblemText(problem).empty(), "every problem has a text");
        Require(layout.decoderParts.empty(), "nothing kept of a refused file");
        return;
    }

    const std::uint64_t pixels = std::uint64_t{layout.width} * layout.height;
    Require(layout.width > 0 && layout.height > 0 && pixels <= kPixelCap, "within the cap");
    Require(glint::IsPngDepthAllowed(layout.colourType, layout.bitDepth), "an allowed depth");
    Require(layout.imageDataBytes >= 2, "a zlib header at least");
    Require(!layout.decoderParts.empty() && layout.decoderParts.size() <= 5, "five spans at most");
    Require(layout.decoderParts[0].offset == 0 && layout.decoderParts[0].length >= 33,
            "the signature and the header first");
    std::vector<std::uint8_t> handed;
    std::uint64_t previousEnd = 0;
    for (const glint::PngSpan& span : layout.decoderParts) {
        Require(span.length > 0 && span.offset >= previousEnd && span.offset + span.length <= size,
                "spans in order, inside the file");
        previousEnd = span.offset + span.length;
        handed.insert(handed.end(), file.begin() + static_cast<std::ptrdiff_t>(span.offset),
                      file.begin() + static_cast<std::ptrdiff_t>(span.offset + span.length));
    }

    // What the decoder is handed passes the check as the file did.
    glint::MemorySource handedSource(handed);
    glint::PngLayout again;
    Require(glint::ReadPngLayout(handedSource, kPixelCap, again) == glint::PngProblem::None,
            "the parts pass too");
    Require(again.width == layout.width && again.height == layout.height &&
                again.bitDepth == layout.bitDepth && again.colourType == layout.colourType &&
                again.interlaced == layout.interlaced &&
                again.paletteEntries == layout.paletteEntries &&
                again.imageDataBytes == layout.imageDataBytes,
            "the parts have the file's header");
    Require(again.decoderParts.size() == 1 && again.decoderParts[0].length == handed.size(),
            "the parts are all picture");

    DecodeAndScale(file, layout);

    // libpng's own default limit on a side; the check's cap is on the area.
    if (layout.width > 1000000 || layout.height > 1000000) return;
    const bool whole = pixels <= kWholeCap;
    const Verdict parts = ReadWithLibpng(handed, whole);
    Require(parts.header, "libpng reads the header of what the check passes");
    Require(parts.width == layout.width && parts.height == layout.height, "the same size");
    if (whole && ReadWithLibpng(file, true).pixels) {
        Require(parts.pixels, "the parts decode where the file does");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    CheckOne(file);
    const std::vector<std::uint8_t> fixed = WithRightCrcs(file);
    if (fixed != file) CheckOne(fixed);
    return 0;
}
