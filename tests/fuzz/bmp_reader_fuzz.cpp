// libFuzzer target: any bytes along the viewer's whole path, the BMP
// decoder and the scaling into the preview box (at 96 and 120 dpi and a few
// other boxes), with what must hold for every input. The sanitizers catch
// any read outside the input and any overflow; the checks below catch a
// decoder or scaler that returns nonsense without crashing. The pixel cap is
// the viewer's own, so the tall and the wide pictures a few bytes of RLE can
// claim go all the way through.
#include <cstdio>
#include <cstdlib>

#include "bmp/bmp_reader.h"
#include "platform/resample.h"
#include "tests/support/reference_bmp.h"
#include "viewer/bmp_preview.h"

namespace {

constexpr std::size_t kPixelCap = glint::kMaxBmpPixels;
// Pictures up to this size are also decoded whole, to check the preview
// against; above it only the preview, whose memory does not grow with them.
constexpr std::size_t kWholeCap = std::size_t{1} << 20;

struct Box {
    std::int32_t width;
    std::int32_t height;
};
constexpr Box kBoxes[] = {{267, 211}, {334, 264}, {1, 1}, {3, 500}, {500, 3}};

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    glint::MemorySource headerSource(file);
    glint::BmpHeader header;
    const glint::BmpProblem headerProblem = glint::ReadBmpHeader(headerSource, kPixelCap, header);
    const std::size_t pixels = headerProblem == glint::BmpProblem::None
                                   ? static_cast<std::size_t>(header.layout.width) *
                                         static_cast<std::size_t>(header.layout.height)
                                   : 0;
    Require(pixels <= kPixelCap, "within the cap");

    std::optional<glint::BmpDecodeResult> whole;
    if (pixels <= kWholeCap) {
        whole = glint::DecodeBmp(file, kPixelCap);
        Require(whole->picture.has_value() == (whole->problem == glint::BmpProblem::None),
                "a picture exactly when there is no problem");
        if (headerProblem != glint::BmpProblem::None) {
            Require(whole->problem == headerProblem, "the header's problem, whole");
        }
        if (whole->picture) {
            Require(whole->picture->width == header.layout.width &&
                        whole->picture->height == header.layout.height,
                    "the header's size");
            Require(whole->picture->pixels.size() == pixels, "width * height pixels");
        } else {
            Require(!glint::BmpProblemText(whole->problem).empty(), "every problem has a text");
        }
    }

    for (const Box& box : kBoxes) {
        // A picture too large to decode whole goes into the designed box only:
        // what it costs grows with its pixels, not with the box.
        if (!whole && &box != &kBoxes[0]) break;
        glint::MemorySource source(file);
        const glint::BmpPreview preview =
            glint::LoadBmpPreview(source, box.width, box.height, kPixelCap);
        if (headerProblem != glint::BmpProblem::None) {
            Require(preview.problem == headerProblem, "the header's problem, previewed");
        }
        if (preview.problem != glint::BmpProblem::None) {
            Require(preview.pixels.empty(), "no pixels with a problem");
            if (whole) Require(whole->problem == preview.problem, "the same problem both ways");
            continue;
        }
        Require(preview.pixels.size() ==
                    static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height),
                "the box's pixels");
        if (!whole) continue;
        Require(whole->picture.has_value(), "previewed and decoded whole alike");
        // Row by row as the file gives them, against the whole picture in
        // order: the same pixels.
        const glint::DecodedBmp& picture = *whole->picture;
        const auto scaled =
            glint::Resample({picture.pixels.data(), picture.width, picture.height}, box.width, box.height);
        Require(scaled == preview.pixels, "the preview is the whole picture scaled");
    }

    // The tests' plain reader must never accept what the decoder refuses,
    // and the two must see the same colours.
    const auto parsed = glint::ParseBmpFile(file);
    if (!parsed || !whole) return 0;
    const glint::DibDescription& dib = parsed->dib;
    Require(whole->picture.has_value(), "the decoder reads what the plain reader accepts");
    const glint::DecodedBmp& picture = *whole->picture;
    Require(picture.width == dib.width && picture.height == dib.height, "same size");
    for (std::int32_t y = 0; y < dib.height; ++y) {
        for (std::int32_t x = 0; x < dib.width; ++x) {
            const std::uint32_t decoded =
                picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(dib.width) +
                               static_cast<std::size_t>(x)];
            Require((decoded & 0xffffff) == glint::BmpPixel(*parsed, file, x, y), "same colours");
        }
    }
    return 0;
}
