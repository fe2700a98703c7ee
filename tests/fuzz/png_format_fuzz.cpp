// libFuzzer target: any bytes through the PNG check that stands before the
// system's decoder, at the viewer's own pixel cap, with what must hold for
// every input. The sanitizers catch any read outside the input and any
// overflow; the checks below catch a check that passes what it must not.
// libpng is the second opinion: what the check passes, libpng must read
// with the same header, and the parts handed to the decoder must read as
// the file does. Each input goes through twice: as it is, and with every
// chunk's CRC made right, so that bent chunks reach the checks behind the
// CRC's.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bmp/bmp_reader.h"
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
