/*
 * Turns a bottom-up bitmap into top-down rows without padding, ready for a PNG encoder.
 * PngPixelsOf has EncodeBmpHeader accept the description, checks the byte count and sizes the
 * output, then takes one of two routes. Up to eight bits a pixel, UnpackIndices spreads the packed
 * indices to one a byte; above that, BmpFileParts presents header and pixels as a .bmp file, which
 * the BMP reader decodes into BgrRows. Both routes write straight into the rows, so these must be
 * sized first.
 */
#include "png/png_pixels.h"

#include <algorithm>

#include "bmp/bmp_reader.h"
#include "platform/byte_source.h"

namespace glint {

namespace {

// The .bmp file of the picture, its header and its pixels where they lie,
// read as one file.
class BmpFileParts final : public ByteSource {
public:
    // Keeps views only, so the header and pixels must outlive this object.
    BmpFileParts(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels)
        : header_(header), pixels_(pixels) {}
    std::uint64_t Size() const override { return header_.size() + pixels_.size(); }
    std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        std::size_t done = 0;
        // A read across the seam takes two rounds: with a 54-byte header, 100 bytes from offset 0
        // are 54 of header and 46 of pixels. An offset at or past the end gives 0.
        while (done < out.size() && offset + done < Size()) {
            const std::uint64_t at = offset + done;
            const auto part = at < header_.size()
                                  ? header_.subspan(static_cast<std::size_t>(at))
                                  : pixels_.subspan(static_cast<std::size_t>(at - header_.size()));
            const std::size_t count = std::min(part.size(), out.size() - done);
            std::copy_n(part.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(done));
            done += count;
        }
        return done;
    }

private:
    std::span<const std::uint8_t> header_;
    std::span<const std::uint8_t> pixels_;
};

// The decoder's rows, 0xAARRGGBB, as blue, green and red bytes.
class BgrRows final : public BmpRowSink {
public:
    explicit BgrRows(PngPixels& out) : out_(out) {}
    bool Rows(std::int32_t top, std::int32_t count, const std::uint32_t* row) override {
        // `row` does not advance with k: one decoded row is repeated into `count` output rows,
        // starting at `top`.
        for (std::int32_t k = 0; k < count; ++k) {
            std::uint8_t* to = out_.rows.data() + static_cast<std::size_t>(top + k) * out_.stride;
            for (std::int32_t x = 0; x < out_.width; ++x, to += 3) {
                to[0] = static_cast<std::uint8_t>(row[x]);
                to[1] = static_cast<std::uint8_t>(row[x] >> 8);
                to[2] = static_cast<std::uint8_t>(row[x] >> 16);
            }
        }
        return true;
    }

private:
    PngPixels& out_;
};

void UnpackIndices(const DibDescription& dib, std::span<const std::uint8_t> pixels,
                   PngPixels& out) {
    const std::size_t stride = DibStride(dib.width, dib.bitsPerPixel);
    const unsigned bits = dib.bitsPerPixel;
    const unsigned perByte = 8 / bits;
    const unsigned low = (1u << bits) - 1;
    // Tracked so that the palette can be made to cover each index used: 10 colours and a highest
    // index of 12 give 13 entries.
    unsigned highest = 0;
    for (std::int32_t y = 0; y < dib.height; ++y) {
        // Stored bottom-up.
        const std::uint8_t* in =
            pixels.data() + static_cast<std::size_t>(dib.height - 1 - y) * stride;
        std::uint8_t* to = out.rows.data() + static_cast<std::size_t>(y) * out.stride;
        for (std::int32_t x = 0; x < dib.width; ++x) {
            const unsigned byte = in[static_cast<unsigned>(x) / perByte];
            // Counts from 1 within the byte because the leftmost pixel lies in the highest bits.
            // At 4 bits, x = 5 reads byte 2 with k = 2, a shift of 0, so the low half.
            const unsigned k = static_cast<unsigned>(x) % perByte + 1;
            const unsigned index = (byte >> (8 - k * bits)) & low;
            to[x] = static_cast<std::uint8_t>(index);
            highest = std::max(highest, index);
        }
    }
    for (std::uint32_t rgb : dib.colourTable) out.palette.push_back(rgb & 0xffffff);
    // Indices past the table are black, as the BMP reader shows them.
    if (out.palette.size() <= highest) out.palette.resize(highest + 1, 0);
}

}  // namespace

std::optional<PngPixels> PngPixelsOf(const DibDescription& dib,
                                     std::span<const std::uint8_t> pixels) {
    // Made for palette pictures too, where only its being non-empty matters.
    const std::vector<std::uint8_t> header = EncodeBmpHeader(dib);
    if (header.empty()) return std::nullopt;
    const std::size_t size =
        DibStride(dib.width, dib.bitsPerPixel) * static_cast<std::size_t>(dib.height);
    // UnpackIndices addresses rows by pointer without further checks, so the size has to match
    // exactly.
    if (pixels.size() != size) return std::nullopt;

    PngPixels out;
    out.width = dib.width;
    out.height = dib.height;
    const bool indexed = dib.bitsPerPixel <= 8;
    out.colours = indexed ? PngColours::Indexed8 : PngColours::Bgr24;
    out.stride = static_cast<std::size_t>(dib.width) * (indexed ? 1 : 3);
    out.rows.resize(out.stride * static_cast<std::size_t>(dib.height));
    if (indexed) {
        UnpackIndices(dib, pixels, out);
        return out;
    }
    // The viewer's reader itself decodes the .bmp file the picture makes.
    BmpFileParts file(header, pixels);
    BmpHeader bmp;
    const std::size_t pixelCount =
        static_cast<std::size_t>(dib.width) * static_cast<std::size_t>(dib.height);
    if (ReadBmpHeader(file, pixelCount, bmp) != BmpProblem::None) return std::nullopt;
    BgrRows rows(out);
    // DecodeBmpRows requires it, but the result is not needed: BgrRows drops the alpha byte.
    bool alphaUnset = false;
    if (DecodeBmpRows(file, bmp, rows, alphaUnset) != BmpProblem::None) return std::nullopt;
    return out;
}

}  // namespace glint
