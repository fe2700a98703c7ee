/*
 * Decodes the first image of a GIF held in memory into palette indices and a 0xRRGGBB palette.
 * DecodeGif walks the file once through a ByteReader: signature, screen descriptor, optional
 * global palette, skipped extensions, then one image descriptor. The image's sub-blocks are joined
 * into one code stream, which DecodeLzw expands; interlaced rows then go through Deinterlace. A
 * malformed or cut-off structure gives nullopt, but code data that merely ends early leaves the
 * remaining pixels at index 0.
 */
#include "gif/gif_decoder.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace glint {
namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;

// Each read checks the bytes left before it moves, so pos_ never passes the end and the
// subtractions below cannot wrap. A failed read leaves the position where it was.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool ReadByte(std::uint8_t& value) {
        if (pos_ >= data_.size()) return false;
        value = data_[pos_++];
        return true;
    }

    bool ReadU16(std::uint16_t& value) {
        if (data_.size() - pos_ < 2) return false;
        value = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }

    bool Take(std::size_t count, std::span<const std::uint8_t>& bytes) {
        if (data_.size() - pos_ < count) return false;
        bytes = data_.subspan(pos_, count);
        pos_ += count;
        return true;
    }

    std::size_t Remaining() const { return data_.size() - pos_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Walks a chain of length-prefixed sub-blocks up to its zero-length terminator, appending the
// payload to `out` when given.
bool ReadSubBlocks(ByteReader& reader, std::vector<std::uint8_t>* out) {
    for (;;) {
        std::uint8_t length = 0;
        // A chain that ends without its zero byte fails, even if whole blocks were already
        // appended to `out`.
        if (!reader.ReadByte(length)) return false;
        if (length == 0) return true;
        std::span<const std::uint8_t> block;
        if (!reader.Take(length, block)) return false;
        if (out != nullptr) out->insert(out->end(), block.begin(), block.end());
    }
}

bool ReadColourTable(ByteReader& reader, std::uint8_t sizeField,
                     std::vector<std::uint32_t>& palette) {
    // The low three bits n stand for 2^(n+1) entries: 0 gives 2, 7 gives 256. Masking here lets
    // callers pass the whole flags byte.
    const std::size_t entries = std::size_t{2} << (sizeField & 0x07);
    std::span<const std::uint8_t> bytes;
    if (!reader.Take(entries * 3, bytes)) return false;
    palette.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        palette[i] = (std::uint32_t{bytes[i * 3]} << 16) | (std::uint32_t{bytes[i * 3 + 1]} << 8) |
                     std::uint32_t{bytes[i * 3 + 2]};
    }
    return true;
}

// Strings are stored as (prefix code, last byte) chains; keeping each string's length and first
// byte lets a code be written straight into its final place, back to front, without a stack.
struct LzwTable {
    std::array<std::uint16_t, kMaxCodes> prefix;
    std::array<std::uint16_t, kMaxCodes> length;
    std::array<std::uint8_t, kMaxCodes> suffix;
    std::array<std::uint8_t, kMaxCodes> first;
};

// Fills `out` from the code stream; false means the stream is invalid. Running out of data is not
// an error: the caller's buffer is already zero-filled.
bool DecodeLzw(std::span<const std::uint8_t> data, int minCodeSize, std::size_t paletteSize,
               std::span<std::uint8_t> out) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;

    LzwTable table;  // deliberately not value-initialised: only defined codes are ever read
    for (int code = 0; code < clearCode; ++code) {
        table.prefix[code] = 0;
        table.length[code] = 1;
        table.suffix[code] = static_cast<std::uint8_t>(code);
        table.first[code] = static_cast<std::uint8_t>(code);
    }

    int codeSize = minCodeSize + 1;
    // With minCodeSize 2, clear is 4, end is 5, the first free code is 6 and codes start 3 bits
    // wide.
    int nextCode = endCode + 1;
    int prevCode = -1;

    std::uint32_t bitBuffer = 0;
    int bitCount = 0;
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    const std::size_t total = out.size();

    while (outPos < total) {
        // Codes are packed least significant bit first. At most 11 bits are left over when a byte
        // is added, so 32 bits are enough.
        while (bitCount < codeSize) {
            if (inPos == data.size()) return true;
            bitBuffer |= std::uint32_t{data[inPos++]} << bitCount;
            bitCount += 8;
        }
        const int code = static_cast<int>(bitBuffer & ((1u << codeSize) - 1));
        bitBuffer >>= codeSize;
        bitCount -= codeSize;

        if (code == clearCode) {
            // Old entries are not wiped: with nextCode back at the start, the range checks below
            // refuse any code not defined anew.
            codeSize = minCodeSize + 1;
            nextCode = endCode + 1;
            prevCode = -1;
            continue;
        }
        if (code == endCode) break;

        if (prevCode < 0) {
            // Nothing to extend yet, so only a single-pixel code is meaningful here.
            if (code > endCode) return false;
        } else {
            // nextCode itself is allowed because its entry is made just below, before it is read.
            // Once the table is full nextCode is 4096, which no 12-bit code reaches.
            if (code > nextCode) return false;
            if (nextCode < kMaxCodes) {
                // code == nextCode is the string-extends-itself case: the new entry is the previous
                // string plus its own first byte, which is then exactly what `code` stands for.
                const std::uint8_t appended =
                    code == nextCode ? table.first[prevCode] : table.first[code];
                table.prefix[nextCode] = static_cast<std::uint16_t>(prevCode);
                table.length[nextCode] = static_cast<std::uint16_t>(table.length[prevCode] + 1);
                table.suffix[nextCode] = appended;
                table.first[nextCode] = table.first[prevCode];
                ++nextCode;
                // Widens as soon as the next free code needs another bit: from minCodeSize 2,
                // defining code 7 makes nextCode 8, so the following code is read with 4 bits.
                if (nextCode == (1 << codeSize) && codeSize < kMaxCodeBits) ++codeSize;
            }
            // With a full table the code size stays at 12 bits until the encoder sends a clear.
        }
        // Every string is built from single-pixel codes, so checking those alone bounds all output.
        if (code < clearCode && static_cast<std::size_t>(code) >= paletteSize) return false;

        std::size_t end = outPos + table.length[code];
        int walk = code;
        // A string that runs past the image is cut, not refused. Chains start at the last pixel,
        // so the surplus is skipped first: with outPos 8, total 10 and length 5, three links are
        // dropped and two pixels written.
        if (end > total) {
            for (std::size_t drop = end - total; drop > 0; --drop) walk = table.prefix[walk];
            end = total;
        }
        for (std::size_t i = end; i > outPos;) {
            out[--i] = table.suffix[walk];
            walk = table.prefix[walk];
        }
        outPos = end;
        prevCode = code;
    }
    return true;
}

// Rows arrive in four passes: for height 10 the stream holds rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
// Each target row is written once, and the two buffers must not overlap, as memcpy requires.
void Deinterlace(std::span<const std::uint8_t> streamOrder, int width, int height,
                 std::span<std::uint8_t> out) {
    struct Pass {
        int start;
        int step;
    };
    static constexpr std::array<Pass, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    const auto rowBytes = static_cast<std::size_t>(width);
    std::size_t source = 0;
    for (const Pass& pass : kPasses) {
        for (int y = pass.start; y < height; y += pass.step) {
            std::memcpy(out.data() + static_cast<std::size_t>(y) * rowBytes,
                        streamOrder.data() + source * rowBytes, rowBytes);
            ++source;
        }
    }
}

}  // namespace

std::optional<IndexedImage> DecodeGif(std::span<const std::uint8_t> file) {
    ByteReader reader(file);
    std::span<const std::uint8_t> signature;
    if (!reader.Take(6, signature)) return std::nullopt;
    if (std::memcmp(signature.data(), "GIF87a", 6) != 0 &&
        std::memcmp(signature.data(), "GIF89a", 6) != 0) {
        return std::nullopt;
    }

    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    std::uint8_t screenFlags = 0;
    std::uint8_t ignored = 0;
    if (!reader.ReadU16(screenWidth) || !reader.ReadU16(screenHeight) ||
        !reader.ReadByte(screenFlags) || !reader.ReadByte(ignored) || !reader.ReadByte(ignored)) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> globalPalette;
    if ((screenFlags & 0x80) != 0 && !ReadColourTable(reader, screenFlags, globalPalette)) {
        return std::nullopt;
    }

    for (;;) {
        std::uint8_t introducer = 0;
        if (!reader.ReadByte(introducer)) return std::nullopt;
        // Extensions are passed over unread, so a graphic control block's transparency or delay
        // has no effect on the result.
        if (introducer == kExtensionIntroducer) {
            std::uint8_t label = 0;
            if (!reader.ReadByte(label) || !ReadSubBlocks(reader, nullptr)) return std::nullopt;
            continue;
        }
        if (introducer != kImageSeparator) return std::nullopt;  // trailer or garbage
        break;
    }

    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t imageFlags = 0;
    if (!reader.ReadU16(left) || !reader.ReadU16(top) || !reader.ReadU16(width) ||
        !reader.ReadU16(height) || !reader.ReadByte(imageFlags)) {
        return std::nullopt;
    }
    // Checked before the pixels are allocated, so the header's sizes cannot demand more than
    // kMaxGifSide squared.
    if (width == 0 || height == 0 || width > kMaxGifSide || height > kMaxGifSide) {
        return std::nullopt;
    }
    // The sums are done in int, so two 16-bit values cannot overflow. The position is only
    // checked; the result holds the image alone, not placed on the screen area.
    if (left + width > screenWidth || top + height > screenHeight) return std::nullopt;

    IndexedImage image;
    // The image's own table wins over the global one; with neither, the indices would have no
    // colours.
    if ((imageFlags & 0x80) != 0) {
        if (!ReadColourTable(reader, imageFlags, image.palette)) return std::nullopt;
    } else if (!globalPalette.empty()) {
        image.palette = std::move(globalPalette);
    } else {
        return std::nullopt;
    }
    const bool interlaced = (imageFlags & 0x40) != 0;

    std::uint8_t minCodeSize = 0;
    // This range keeps single-pixel codes within a byte and the first code size at 9 bits or less,
    // as DecodeLzw's tables need.
    if (!reader.ReadByte(minCodeSize) || minCodeSize < 2 || minCodeSize > 8) return std::nullopt;
    std::vector<std::uint8_t> codeStream;
    codeStream.reserve(reader.Remaining());
    if (!ReadSubBlocks(reader, &codeStream)) return std::nullopt;

    image.width = width;
    image.height = height;
    const std::size_t pixelCount = std::size_t{width} * height;
    // Index 0 is valid in either palette, as a table has at least two entries, so pixels the code
    // stream does not reach still have a colour.
    image.pixels.assign(pixelCount, 0);
    if (!interlaced) {
        if (!DecodeLzw(codeStream, minCodeSize, image.palette.size(), image.pixels)) {
            return std::nullopt;
        }
        return image;
    }
    std::vector<std::uint8_t> streamOrder(pixelCount, 0);
    if (!DecodeLzw(codeStream, minCodeSize, image.palette.size(), streamOrder)) {
        return std::nullopt;
    }
    Deinterlace(streamOrder, width, height, image.pixels);
    return image;
}

}  // namespace glint
