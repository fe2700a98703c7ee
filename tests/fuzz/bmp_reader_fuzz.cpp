// libFuzzer target: any bytes through the viewer's BMP decoder and the
// program's own file check, with what must hold for every input. The
// sanitizers catch any read outside the input; the checks below catch a
// decoder that returns nonsense without crashing.
#include <cstdio>
#include <cstdlib>

#include "bmp/bmp_reader.h"
#include "tests/support/reference_bmp.h"

namespace {

// Small enough that a header near the cap (a few bytes of RLE can claim a
// full picture) costs little time, large enough that the seed pictures and
// nearly every picture the file check accepts fit.
constexpr std::size_t kFuzzPixelCap = std::size_t{1} << 20;

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const glint::BmpDecodeResult result = glint::DecodeBmp(file, kFuzzPixelCap);
    Require(result.picture.has_value() == (result.problem == glint::BmpProblem::None),
            "a picture exactly when there is no problem");
    if (!result.picture) {
        Require(!glint::BmpProblemText(result.problem).empty(), "every problem has a text");
    } else {
        const glint::DecodedBmp& picture = *result.picture;
        Require(picture.width > 0 && picture.height > 0, "positive size");
        const auto pixels =
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        Require(pixels <= kFuzzPixelCap, "within the cap");
        Require(picture.pixels.size() == pixels, "width * height pixels");
    }

    // The stricter file check must never accept what the decoder refuses, and
    // the two must see the same colours.
    const auto parsed = glint::ParseBmpFile(file);
    if (!parsed) return 0;
    const glint::DibDescription& dib = parsed->dib;
    const auto pixels = static_cast<std::size_t>(dib.width) * static_cast<std::size_t>(dib.height);
    if (pixels > kFuzzPixelCap) return 0;
    Require(result.picture.has_value(), "the decoder reads what the file check accepts");
    const glint::DecodedBmp& picture = *result.picture;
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
