/*
 * Builds GIF files in memory, runs them through DecodeGif and checks the indexed image or the
 * refusal that comes back. Code numbers or pixels become packed bits through PackCodes or
 * LzwEncode, both on top of BitWriter, and Assemble then wraps them in the headers, palettes and
 * sub-blocks described by a GifParts. As GifParts is plain data, a test can spoil one field before
 * assembly and leave the rest well formed. Embedded byte arrays check the decoder independently of
 * this writer. The damage tests cut and alter a finished file, where altered bytes may give either
 * a refusal or a consistent image.
 */
#include "gif/gif_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace glint {
namespace {

using Bytes = std::vector<std::uint8_t>;

// --- Test-side GIF writer -------------------------------------------------------------------

class BitWriter {
public:
    // Codes fill each byte from its low bit up, so one code may straddle two bytes. {4,3}, {1,3},
    // {5,3} add up to 4 + (1 << 3) + (5 << 6) = 332 = 0x14C and come out as 0x4C, 0x01. A code
    // must fit in its bits, or the excess is ORed into the code after it.
    void Put(int code, int bits) {
        buffer_ |= static_cast<std::uint32_t>(code) << count_;
        count_ += bits;
        // At most 7 bits stay behind after this loop, so a following 12-bit code brings the count
        // to 19 and cannot overflow the 32-bit buffer.
        while (count_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
            buffer_ >>= 8;
            count_ -= 8;
        }
    }

    Bytes Finish() {
        // A last partial byte is padded with zero bits at the top. When the count is already a
        // multiple of 8, no extra byte appears.
        if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
        buffer_ = 0;
        count_ = 0;
        // A member is not moved implicitly on return, so without std::move the bytes would be
        // copied. The writer gives up its bytes here and therefore serves for one stream.
        return std::move(bytes_);
    }

private:
    Bytes bytes_;
    // Holds the bits not yet written out, oldest in the lowest position, with count_ telling how
    // many of them are valid.
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

struct CodeAndBits {
    int code;
    int bits;
};

// Hand-written code streams spell out every code width, so a decoder that widens its codes at
// the wrong moment misreads them.
Bytes PackCodes(const std::vector<CodeAndBits>& codes) {
    BitWriter writer;
    for (const CodeAndBits& c : codes) writer.Put(c.code, c.bits);
    return writer.Finish();
}

struct LzwOptions {
    // With false the stream starts with data, so the decoder has to begin as if a clear code had
    // just been read.
    bool leadingClear = true;
    bool clearWhenFull = true;  // false: keep emitting 12-bit codes against the frozen table
};

struct LzwOutput {
    Bytes bytes;
    // Counts the strings that found no free code. With clearWhenFull that is one per clear sent in
    // mid-stream; without it the count goes on rising while the table is frozen, so only "above
    // zero" is a meaningful check.
    int tableFullCount = 0;
};

// Greedy LZW: extend the current string while the dictionary knows it, otherwise emit its code and
// store the string plus the new index. For the indices 0, 0, 0 and minCodeSize 2 it writes clear
// 4, then 0 while creating entry 6 for "0 0", then 6 for the remaining two, then end 5. The
// indices must be below 1 << minCodeSize, or they would be taken for the clear code, the end code
// or a table entry.
LzwOutput LzwEncode(const Bytes& indices, int minCodeSize, LzwOptions options) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    // Maps a known string plus one more index to its code. Single indices are not stored, since an
    // index is its own code.
    std::unordered_map<std::uint32_t, int> dictionary;
    int encoderNext = endCode + 1;
    // The decoder learns each entry one code later than the encoder creates it, and the code
    // width follows the decoder's table size.
    int decoderNext = endCode + 1;
    bool decoderHasPrevious = false;
    BitWriter writer;
    LzwOutput output;

    auto width = [&] {
        // bit_width gives 3 for a next entry of 7 and 4 for 8, so codes widen as soon as the
        // decoder's next free entry no longer fits. At 4096 it would give 13, hence the cap at 12,
        // the widest code GIF allows.
        const int needed = static_cast<int>(std::bit_width(static_cast<unsigned>(decoderNext)));
        return std::min(12, std::max(minCodeSize + 1, needed));
    };
    auto reset = [&] {
        dictionary.clear();
        encoderNext = endCode + 1;
        decoderNext = endCode + 1;
        // The first code after a clear has no predecessor to build an entry from, so it must not
        // advance decoderNext.
        decoderHasPrevious = false;
    };
    auto emitData = [&](int code) {
        // The width has to be taken before decoderNext moves, because the decoder reads this code
        // before it adds the entry that the code completes.
        writer.Put(code, width());
        // Stopping at 4096 keeps the simulated decoder table frozen, and with it the width at 12
        // bits, when no clear follows.
        if (decoderHasPrevious && decoderNext < 4096) ++decoderNext;
        decoderHasPrevious = true;
    };

    if (options.leadingClear) writer.Put(clearCode, width());
    if (!indices.empty()) {
        int current = indices[0];
        for (std::size_t i = 1; i < indices.size(); ++i) {
            // The prefix code is below 4096 and the index takes 8 bits, so the two never overlap
            // and a key identifies exactly one string.
            const std::uint32_t key = (static_cast<std::uint32_t>(current) << 8) | indices[i];
            if (auto it = dictionary.find(key); it != dictionary.end()) {
                // The longer string is already known, so nothing is written yet and the search
                // goes on from its code.
                current = it->second;
                continue;
            }
            emitData(current);
            if (encoderNext < 4096) {
                dictionary.emplace(key, encoderNext++);
            } else {
                ++output.tableFullCount;
                if (options.clearWhenFull) {
                    // The clear code is still read at the old width, so it must be written before
                    // reset() narrows the codes again.
                    writer.Put(clearCode, width());
                    reset();
                }
            }
            // The index that broke the match opens the next string. This holds after a clear too,
            // where the new dictionary starts empty.
            current = indices[i];
        }
        // The loop writes a string only when the next index fails to extend it, so the last string
        // is always still pending here.
        emitData(current);
    }
    // The last data code may have advanced decoderNext, so the end code can be one bit wider than
    // the code before it.
    writer.Put(endCode, width());
    output.bytes = writer.Finish();
    return output;
}

// Cuts the payload into pieces, each led by its length byte, and closes with a zero length. 600
// bytes at a blockSize of 200 give three pieces and 604 bytes in all; an empty payload gives the
// lone terminator. blockSize must lie in 1..255: zero would never advance the loop, and a larger
// value would not fit the length byte.
Bytes SubBlocks(const Bytes& payload, std::size_t blockSize = 255) {
    Bytes out;
    for (std::size_t pos = 0; pos < payload.size(); pos += blockSize) {
        const std::size_t n = std::min(blockSize, payload.size() - pos);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), payload.begin() + static_cast<std::ptrdiff_t>(pos),
                   payload.begin() + static_cast<std::ptrdiff_t>(pos + n));
    }
    out.push_back(0);
    return out;
}

// The defaults alone do not make a valid file: there is no image size, palette or code stream.
// Nothing here checks that the fields agree, which lets a test describe a broken file on purpose.
struct GifParts {
    std::string signature = "GIF89a";
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<std::uint32_t> globalPalette;  // power-of-two size 2..256, or empty for none
    std::vector<Bytes> blocksBeforeImage;      // complete extension blocks, introducer included
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Follows the same size rule as globalPalette; when empty, the image descriptor announces no
    // table of its own.
    std::vector<std::uint32_t> localPalette;
    bool interlaced = false;
    // Written to the file as it stands, so it has to match the size the codeStream was built with.
    int minCodeSize = 2;
    // Packed codes without sub-block lengths; Assemble adds those.
    Bytes codeStream;
    bool trailer = true;
};

// Low byte first, the order GIF uses for its 16-bit fields: 300 becomes 0x2C, 0x01. Bits above the
// sixteenth are lost.
void PutU16(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The field n stands for 2^(n + 1) entries, so the count must be a power of two. Five entries
// would give 1, announcing four colours while PutPalette writes five, and the reader would be
// three bytes off from there on.
int TableSizeField(std::size_t entries) {
    return static_cast<int>(std::bit_width(entries)) - 2;  // 2 entries -> 0, 256 entries -> 7
}

// Red comes first: 0x102030 is written as 0x10, 0x20, 0x30. Bits above the low 24 are dropped by
// the casts.
void PutPalette(Bytes& out, const std::vector<std::uint32_t>& palette) {
    for (std::uint32_t rgb : palette) {
        out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        out.push_back(static_cast<std::uint8_t>(rgb >> 8));
        out.push_back(static_cast<std::uint8_t>(rgb));
    }
}

// Writes the parts in the fixed order of the format: signature, screen descriptor, global palette,
// extensions, image descriptor, local palette, code size, sub-blocks, trailer. A reader finds each
// part by the end of the one before, so moving a step shifts everything behind it.
Bytes Assemble(const GifParts& p) {
    Bytes out(p.signature.begin(), p.signature.end());
    PutU16(out, p.screenWidth);
    PutU16(out, p.screenHeight);
    // The top bit announces a global table and the low three bits carry its size, so four colours
    // give 0x81. With no palette the byte is 0 and no colour bytes may follow.
    out.push_back(p.globalPalette.empty()
                      ? std::uint8_t{0}
                      : static_cast<std::uint8_t>(0x80 | TableSizeField(p.globalPalette.size())));
    out.push_back(0);  // background colour
    out.push_back(0);  // aspect ratio
    PutPalette(out, p.globalPalette);
    for (const Bytes& block : p.blocksBeforeImage) out.insert(out.end(), block.begin(), block.end());
    // 0x2C introduces the image descriptor; the position and size after it belong to the image,
    // not to the screen.
    out.push_back(0x2C);
    PutU16(out, p.left);
    PutU16(out, p.top);
    PutU16(out, p.width);
    PutU16(out, p.height);
    int flags = p.interlaced ? 0x40 : 0;
    // Same layout as in the screen descriptor, except that 0x40 marks interlacing here.
    if (!p.localPalette.empty()) flags |= 0x80 | TableSizeField(p.localPalette.size());
    out.push_back(static_cast<std::uint8_t>(flags));
    PutPalette(out, p.localPalette);
    out.push_back(static_cast<std::uint8_t>(p.minCodeSize));
    const Bytes blocks = SubBlocks(p.codeStream);
    out.insert(out.end(), blocks.begin(), blocks.end());
    if (p.trailer) out.push_back(0x3B);
    return out;
}

// Rows in the order an interlaced file stores them.
Bytes ToStreamOrder(const Bytes& pixels, int width, int height) {
    Bytes out;
    // Four passes as first row and step. A height of 5 gives the rows 0, then 4, then 2, then 1
    // and 3. Passes that start below the image add nothing.
    for (auto [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
        for (int y = start; y < height; y += step) {
            const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
            out.insert(out.end(), row, row + width);
        }
    }
    return out;
}

// Spreads the entries over the 24-bit colour range in a repeatable way. The salt shifts the whole
// palette, so two palettes can be told apart: entry 0 is 0 with salt 0 and 0x787876 with salt 7.
std::vector<std::uint32_t> MakePalette(std::size_t entries, std::uint32_t salt = 0) {
    std::vector<std::uint32_t> palette(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        palette[i] = static_cast<std::uint32_t>((i * 0x0B1E37u + salt * 0x5A5A5Au) & 0xFFFFFFu);
    }
    return palette;
}

// Well-formed single-image file around the given top-down pixels.
GifParts ImageGif(int width, int height, const Bytes& pixels, std::size_t paletteEntries,
                  int minCodeSize, bool interlaced = false, LzwOptions lzw = {},
                  int* tableFullCount = nullptr) {
    GifParts p;
    p.screenWidth = width;
    p.screenHeight = height;
    p.globalPalette = MakePalette(paletteEntries);
    p.width = width;
    p.height = height;
    p.interlaced = interlaced;
    p.minCodeSize = minCodeSize;
    // Rows are reordered before compression, not after, because LZW strings run on across row
    // ends.
    LzwOutput lzwOut =
        LzwEncode(interlaced ? ToStreamOrder(pixels, width, height) : pixels, minCodeSize, lzw);
    p.codeStream = std::move(lzwOut.bytes);
    // Lets a caller confirm that the stream really ran into the full table; others leave the
    // pointer null.
    if (tableFullCount != nullptr) *tableFullCount = lzwOut.tableFullCount;
    return p;
}

// Index 1 on a two-colour palette: the smallest file that decodes to something observable.
GifParts TinyGif() {
    GifParts p;
    p.screenWidth = 1;
    p.screenHeight = 1;
    p.globalPalette = {0x000000, 0xFFFFFF};
    p.width = 1;
    p.height = 1;
    // Clear, index 1, end, at three bits each. Tests that enlarge the image keep this one-pixel
    // stream and rely on the decoder leaving the other pixels at zero.
    p.codeStream = PackCodes({{4, 3}, {1, 3}, {5, 3}});
    return p;
}

// The introducer 0x21 and the label come first, then the payload as sub-blocks. With an empty
// payload the block is just 0x21, the label and a zero.
Bytes Extension(std::uint8_t label, const Bytes& payload, std::size_t blockSize = 255) {
    Bytes out{0x21, label};
    const Bytes blocks = SubBlocks(payload, blockSize);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// A refusal passes, since damaged input may be turned down; an image that does come back must be
// consistent in itself. The ASSERT macros need a function returning void, and a failure leaves
// this helper but not the calling test.
void ExpectSane(const std::optional<IndexedImage>& image) {
    if (!image) return;
    ASSERT_GE(image->width, 1);
    ASSERT_GE(image->height, 1);
    ASSERT_LE(image->width, kMaxGifSide);
    ASSERT_LE(image->height, kMaxGifSide);
    ASSERT_EQ(image->pixels.size(),
              static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    ASSERT_TRUE(std::has_single_bit(image->palette.size()));
    ASSERT_GE(image->palette.size(), 2u);
    ASSERT_LE(image->palette.size(), 256u);
    // Using a pixel as a palette subscript is valid only if this holds for each of them.
    for (std::uint8_t index : image->pixels) ASSERT_LT(index, image->palette.size());
}

// --- Files written by other encoders --------------------------------------------------------

int ForeignPattern(int x, int y) { return (x * 7 + y * y * 3 + (x * y) / 5) % 4; }

// The pixels are not stored, since ForeignPattern gives the expected index for any x and y.
struct ForeignFile {
    const char* name;
    int width;
    int height;
    Bytes bytes;
};

// Written by two independent encoders from ForeignPattern and a four-colour palette, so that a
// shared misunderstanding between the decoder and the test's own writer cannot hide. Every row
// of the pattern differs, which exposes a wrong interlace row order.
const std::vector<ForeignFile>& ForeignFiles() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ForeignFile> files{
        {"GIF87aPlainMinCode8", 9, 5,
         {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x09, 0x00, 0x05, 0x00, 0x81, 0x00, 0x00, 0x10,
          0x20, 0x30, 0xff, 0x00, 0x00, 0x00, 0xcc, 0x00, 0x12, 0x34, 0xfe, 0x2c, 0x00, 0x00,
          0x00, 0x00, 0x09, 0x00, 0x05, 0x00, 0x00, 0x08, 0x1d, 0x00, 0x01, 0x0c, 0x10, 0x10,
          0x40, 0x20, 0x41, 0x83, 0x05, 0x07, 0x0c, 0x2c, 0x68, 0x90, 0x60, 0x42, 0x85, 0x02,
          0x1c, 0x32, 0x1c, 0x20, 0x50, 0x21, 0xc4, 0x88, 0x01, 0x01, 0x00, 0x3b}},
        {"GIF87aInterlacedMinCode8", 20, 17,
         {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x14, 0x00, 0x11, 0x00, 0x81, 0x00, 0x00, 0x10,
          0x20, 0x30, 0xff, 0x00, 0x00, 0x00, 0xcc, 0x00, 0x12, 0x34, 0xfe, 0x2c, 0x00, 0x00,
          0x00, 0x00, 0x14, 0x00, 0x11, 0x00, 0x40, 0x08, 0x8c, 0x00, 0x01, 0x0c, 0x10, 0x10,
          0x40, 0x20, 0x41, 0x83, 0x05, 0x07, 0x26, 0x3c, 0x08, 0x20, 0x40, 0x00, 0x01, 0x03,
          0x06, 0x00, 0x68, 0x28, 0x00, 0xa2, 0x44, 0x87, 0x15, 0x25, 0x0a, 0x00, 0xb0, 0x71,
          0x40, 0x00, 0x8f, 0x03, 0x39, 0x72, 0xfc, 0x48, 0x52, 0x60, 0xc4, 0x88, 0x15, 0x53,
          0x3a, 0x5c, 0x39, 0xb1, 0xe5, 0xc3, 0x86, 0x17, 0x35, 0xca, 0x7c, 0xe8, 0xb1, 0x63,
          0x45, 0x87, 0x26, 0x6f, 0x4e, 0x44, 0x89, 0xb3, 0xe5, 0xc4, 0x95, 0x18, 0x53, 0x5a,
          0x3c, 0x49, 0xf1, 0x22, 0xc4, 0xa2, 0x48, 0x69, 0xc2, 0x24, 0xb9, 0xb1, 0x29, 0xc8,
          0x8f, 0x22, 0x21, 0x1e, 0xe4, 0x99, 0x33, 0xa1, 0xc2, 0x9c, 0x04, 0x7b, 0x9e, 0xbc,
          0xa9, 0xf5, 0xa4, 0xd7, 0xaf, 0x60, 0xc1, 0xfe, 0x0c, 0x4a, 0xb4, 0x21, 0x59, 0xa3,
          0x11, 0x8b, 0xa2, 0x45, 0x5b, 0x54, 0x29, 0x54, 0x9a, 0x6e, 0x67, 0xca, 0xe5, 0x08,
          0x92, 0x2e, 0xc9, 0xa7, 0x78, 0xef, 0xea, 0x0d, 0x08, 0x00, 0x3b}},
        {"GIF89aInterlacedWithControlBlock", 20, 17,
         {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x14, 0x00, 0x11, 0x00, 0xf1, 0x00, 0x00, 0x10,
          0x20, 0x30, 0xff, 0x00, 0x00, 0x00, 0xcc, 0x00, 0x12, 0x34, 0xfe, 0x21, 0xf9, 0x04,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x11, 0x00,
          0x40, 0x02, 0x60, 0xc4, 0x14, 0x86, 0x9a, 0xd7, 0x0b, 0x42, 0x10, 0x63, 0x80, 0x28,
          0xa8, 0x95, 0xd9, 0x0a, 0xf0, 0x0d, 0x81, 0x78, 0x80, 0xe0, 0x88, 0x1a, 0x55, 0x95,
          0xb5, 0xd2, 0x7b, 0xc5, 0x53, 0xb4, 0x79, 0xf6, 0x24, 0x86, 0x99, 0xa4, 0xee, 0x17,
          0xcb, 0x8b, 0x5d, 0x5e, 0x9c, 0x96, 0x66, 0x85, 0xd9, 0x50, 0x92, 0x4c, 0x1c, 0x0d,
          0xf5, 0x89, 0x92, 0x46, 0x26, 0xca, 0x02, 0xd8, 0x6b, 0x38, 0x7a, 0x88, 0xe0, 0x6a,
          0xe7, 0x5d, 0x89, 0xc7, 0x64, 0xf2, 0xb0, 0x88, 0x8c, 0xa0, 0x95, 0x95, 0x24, 0x9b,
          0x9d, 0x74, 0x52, 0x71, 0xf2, 0x9b, 0x1d, 0x44, 0xc2, 0xa3, 0xa6, 0xfc, 0xbd, 0xbf,
          0x00, 0x00, 0x3b}},
    };
    return files;
}

TEST(GifDecoderTest, DecodesFilesFromOtherEncoders) {
    // Entries are 0xRRGGBB, which checks the byte order of the colour table as well as its length.
    const std::vector<std::uint32_t> expectedPalette{0x102030, 0xFF0000, 0x00CC00, 0x1234FE};
    for (const ForeignFile& file : ForeignFiles()) {
        SCOPED_TRACE(file.name);
        const std::optional<IndexedImage> image = DecodeGif(file.bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, file.width);
        EXPECT_EQ(image->height, file.height);
        EXPECT_EQ(image->palette, expectedPalette);
        // Must stop the test on a mismatch, since the loop below indexes pixels by the expected
        // size.
        ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(file.width * file.height));
        for (int y = 0; y < file.height; ++y) {
            for (int x = 0; x < file.width; ++x) {
                // At x = 3, y = 2 the pattern gives (21 + 12 + 1) % 4 = 2, expected at position y
                // * width + x. Pixels are thus top-down even for the interlaced files.
                ASSERT_EQ(image->pixels[static_cast<std::size_t>(y * file.width + x)],
                          ForeignPattern(x, y))
                    << "at " << x << "," << y;
            }
        }
    }
}

// --- Round trips through the test's own encoder --------------------------------------------

enum class Pattern { kSolid, kGradient, kNoise };

// Gives the same pixels on each run, as the generator has a fixed seed. The indices stay below
// colours, which must be at least 1 and at most 256 for the cast to keep them whole.
Bytes MakePixels(int width, int height, std::size_t colours, Pattern pattern) {
    Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::mt19937 rng(12345);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::size_t value = 0;
            switch (pattern) {
                // The highest index is used, so the last palette entry is exercised as well.
                case Pattern::kSolid: value = colours - 1; break;
                // Integer division makes steps three pixels wide and two rows high: x = 10, y = 5
                // gives 3 + 2 = 5 before the modulo.
                case Pattern::kGradient: value = static_cast<std::size_t>(x / 3 + y / 2); break;
                case Pattern::kNoise: value = rng(); break;
            }
            pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint8_t>(value % colours);
        }
    }
    return pixels;
}

struct RoundTripCase {
    // Becomes part of the test name, so it must be unique within the list and hold only letters,
    // digits and underscores.
    const char* name;
    int width;
    int height;
    // Also the palette size, so it has to be a power of two, and no larger than 1 << minCodeSize.
    std::size_t colours;
    int minCodeSize;
    Pattern pattern;
    bool interlaced;
    LzwOptions lzw;
    bool mustFillTable;  // guards that the case really reaches 4096 entries
};

class GifRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(GifRoundTripTest, ReproducesPixelsAndPalette) {
    const RoundTripCase& c = GetParam();
    const Bytes pixels = MakePixels(c.width, c.height, c.colours, c.pattern);
    int tableFullCount = 0;
    const GifParts parts = ImageGif(c.width, c.height, pixels, c.colours, c.minCodeSize,
                                    c.interlaced, c.lzw, &tableFullCount);
    // Checked before decoding: if a changed pattern or size no longer filled the table, the case
    // would still pass while testing nothing about the limit.
    if (c.mustFillTable) {
        ASSERT_GT(tableFullCount, 0);
    }

    const std::optional<IndexedImage> image = DecodeGif(Assemble(parts));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->palette, parts.globalPalette);
    EXPECT_EQ(image->pixels, pixels);
}

// The braces in the LzwOptions column are leadingClear, then clearWhenFull. SolidRuns needs few
// codes, because each string is one pixel longer than the last: 346 codes cover its 60000 pixels.
// The noise cases marked as filling the table have hardly any repeats, and with 8-bit roots 3838
// new strings already take up the codes from 258 to 4095.
INSTANTIATE_TEST_SUITE_P(
    Cases, GifRoundTripTest,
    ::testing::Values(
        RoundTripCase{"OnePixel", 1, 1, 2, 2, Pattern::kSolid, false, {}, false},
        // Long single-colour runs make nearly every code the one being defined right now.
        RoundTripCase{"SolidRuns", 300, 200, 4, 2, Pattern::kSolid, false, {}, false},
        RoundTripCase{"TileSizedGradient", 145, 100, 16, 4, Pattern::kGradient, false, {}, false},
        RoundTripCase{"InterlacedGradient", 145, 100, 16, 4, Pattern::kGradient, true, {}, false},
        RoundTripCase{"NoLeadingClear", 40, 30, 8, 3, Pattern::kNoise, false, {false, true},
                      false},
        RoundTripCase{"WideRootsNarrowPalette", 33, 7, 4, 8, Pattern::kNoise, false, {}, false},
        RoundTripCase{"FullTableThenClear", 256, 128, 256, 8, Pattern::kNoise, false, {}, true},
        RoundTripCase{"FullTableKeptWithoutClear", 256, 128, 256, 8, Pattern::kNoise, false,
                      {true, false}, true},
        RoundTripCase{"SmallRootsFullTableKept", 200, 200, 4, 2, Pattern::kNoise, true,
                      {true, false}, true}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(GifDecoderTest, InterlacedRowsLandInPlaceForEveryHeight) {
    // Heights up to 17 cover every combination of empty and partly filled passes.
    for (int height = 1; height <= 17; ++height) {
        SCOPED_TRACE(height);
        Bytes pixels;
        // A row is filled with its own number, so a row put in the wrong place shows up as a wrong
        // index.
        for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), 3, static_cast<std::uint8_t>(y));
        // Row numbers go up to 16, which needs a 32-colour palette and 5-bit roots.
        const std::optional<IndexedImage> image =
            DecodeGif(Assemble(ImageGif(3, height, pixels, 32, 5, true)));
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->pixels, pixels);
    }
}

TEST(GifDecoderTest, LocalColourTableWinsOverGlobal) {
    GifParts p = TinyGif();
    p.localPalette = MakePalette(4, 7);
    // Index 3 exists in the four-colour local table but not in the two-colour global one, so a
    // decoder that checks or colours by the global table fails here.
    p.codeStream = PackCodes({{4, 3}, {3, 3}, {5, 3}});
    const std::optional<IndexedImage> image = DecodeGif(Assemble(p));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->palette, p.localPalette);
    // Braces make this one pixel of value 3; Bytes(3) would be three zeros.
    EXPECT_EQ(image->pixels, Bytes{3});
}

// --- Code stream details --------------------------------------------------------------------

struct CodeStreamCase {
    const char* name;
    // The images are one row high, so this is also the number of pixels to fill.
    int width;
    std::size_t paletteEntries;
    std::vector<CodeAndBits> codes;  // minimum code size 2: clear is 4, end is 5
    std::optional<Bytes> expected;   // nullopt: must be rejected
};

class GifCodeStreamTest : public ::testing::TestWithParam<CodeStreamCase> {};

TEST_P(GifCodeStreamTest, DecodesOrRejects) {
    const CodeStreamCase& c = GetParam();
    // minCodeSize keeps its default of 2, on which the clear, end and width values of the
    // written-out codes depend.
    GifParts p;
    p.screenWidth = c.width;
    p.screenHeight = 1;
    p.globalPalette = MakePalette(c.paletteEntries);
    p.width = c.width;
    p.height = 1;
    p.codeStream = PackCodes(c.codes);
    const std::optional<IndexedImage> image = DecodeGif(Assemble(p));
    if (!c.expected) {
        EXPECT_FALSE(image.has_value());
        return;
    }
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels, *c.expected);
}

// WidensAfterEntrySeven, step by step: 0 defines nothing, 1 defines entry 6 as "0 1", 2 defines
// entry 7 as "1 2". The next free entry is now 8, so 3 is read with four bits and defines entry 8
// as "2 3", which code 8 then repeats. Among the rejected streams, CodeBeyondNextEntry uses 7
// while 6 is the next free entry, and TableCodeRightAfterClear uses 6 with no previous string to
// build it from.
INSTANTIATE_TEST_SUITE_P(
    Cases, GifCodeStreamTest,
    ::testing::Values(
        // Code 6 arrives before the decoder has defined it: it must mean "0" + "0".
        CodeStreamCase{"CodeDefinedByItsOwnUse", 3, 4, {{4, 3}, {0, 3}, {6, 3}, {5, 3}},
                       Bytes{0, 0, 0}},
        // Twice in a row, and entry 7 fills the 3-bit range so the end code takes 4 bits.
        CodeStreamCase{"SelfDefinedCodesChained",
                       6,
                       4,
                       {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}},
                       Bytes{1, 1, 1, 1, 1, 1}},
        CodeStreamCase{"WidensAfterEntrySeven",
                       6,
                       4,
                       {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {8, 4}, {5, 4}},
                       Bytes{0, 1, 2, 3, 2, 3}},
        CodeStreamCase{"ClearReturnsToNarrowCodes",
                       6,
                       4,
                       {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {4, 4}, {2, 3}, {1, 3}, {5, 3}},
                       Bytes{0, 1, 2, 3, 2, 1}},
        CodeStreamCase{"NoLeadingClear", 2, 4, {{3, 3}, {2, 3}, {5, 3}}, Bytes{3, 2}},
        CodeStreamCase{"EarlyEndLeavesZeros", 4, 4, {{4, 3}, {3, 3}, {5, 3}}, Bytes{3, 0, 0, 0}},
        CodeStreamCase{"DataRunsOutLeavesZeros", 4, 4, {{4, 3}, {3, 3}, {2, 3}}, Bytes{3, 2, 0, 0}},
        // Codes after the last pixel are never looked at, even an invalid one.
        CodeStreamCase{"TrailingCodesIgnored", 1, 4, {{4, 3}, {2, 3}, {7, 3}}, Bytes{2}},
        // Only the head of the last string fits.
        CodeStreamCase{"StringCutAtImageEnd", 3, 4, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 3}},
                       Bytes{1, 2, 1}},
        CodeStreamCase{"CodeBeyondNextEntry", 4, 4, {{4, 3}, {0, 3}, {7, 3}, {5, 3}},
                       std::nullopt},
        CodeStreamCase{"TableCodeRightAfterClear", 4, 4, {{4, 3}, {6, 3}, {5, 3}}, std::nullopt},
        CodeStreamCase{"TableCodeAtStart", 4, 4, {{7, 3}, {5, 3}}, std::nullopt},
        CodeStreamCase{"IndexBeyondPalette", 2, 2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}},
                       std::nullopt},
        CodeStreamCase{"LastPaletteEntryAccepted", 2, 2, {{4, 3}, {1, 3}, {0, 3}, {5, 3}},
                       Bytes{1, 0}}),
    [](const ::testing::TestParamInfo<CodeStreamCase>& info) { return info.param.name; });

// --- File structure -------------------------------------------------------------------------

struct StructureCase {
    const char* name;
    // Runs on a fresh TinyGif before assembly, so a case spells out just its difference from a
    // file that decodes.
    std::function<void(GifParts&)> change;
    bool accepted;
};

class GifStructureTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(GifStructureTest, AcceptsOrRejects) {
    const StructureCase& c = GetParam();
    GifParts p = TinyGif();
    c.change(p);
    const std::optional<IndexedImage> image = DecodeGif(Assemble(p));
    // Stops the test on a mismatch, which leaves the early return below for refusals that were
    // expected.
    ASSERT_EQ(image.has_value(), c.accepted);
    if (!image) return;
    ExpectSane(image);
    // Compared with the changed parts rather than with 1, so cases that resize the image are
    // covered too.
    EXPECT_EQ(image->width, p.width);
    EXPECT_EQ(image->height, p.height);
}

// Accepted and refused cases stand in pairs around a limit where possible, such as WidestAllowed
// and TooWide. The signature in NotAGif is six characters like a real one, so the fields after it
// keep their places and the signature alone is at fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, GifStructureTest,
    ::testing::Values(
        StructureCase{"Baseline", [](GifParts&) {}, true},
        StructureCase{"Gif87a", [](GifParts& p) { p.signature = "GIF87a"; }, true},
        StructureCase{"UnknownVersion", [](GifParts& p) { p.signature = "GIF88a"; }, false},
        StructureCase{"NotAGif", [](GifParts& p) { p.signature = "\x89PNG\r\n"; }, false},
        StructureCase{"ExtensionsSkipped",
                      [](GifParts& p) {
                          // Graphic control, comment, application and plain text extensions, in
                          // that order. The decoder has to walk the sub-block chain of each to
                          // find the image behind them.
                          p.blocksBeforeImage = {
                              Extension(0xF9, {0x05, 0x0A, 0x00, 0x01}),
                              Extension(0xFE, Bytes(600, 'c'), 200),  // several sub-blocks
                              Extension(0xFF, Bytes(11, 'a')),
                              Extension(0x01, {}),  // label only, immediately terminated
                          };
                      },
                      true},
        StructureCase{"ExtensionWithoutTerminator",
                      [](GifParts& p) {
                          // Claims 200 bytes, which swallows the image and runs off the end.
                          p.blocksBeforeImage = {Bytes{0x21, 0xFE, 200}};
                      },
                      false},
        StructureCase{"TrailerBeforeImage",
                      [](GifParts& p) { p.blocksBeforeImage = {Bytes{0x3B}}; }, false},
        StructureCase{"UnknownBlock", [](GifParts& p) { p.blocksBeforeImage = {Bytes{0x00}}; },
                      false},
        StructureCase{"NoColourTable", [](GifParts& p) { p.globalPalette.clear(); }, false},
        StructureCase{"LocalTableOnly",
                      [](GifParts& p) {
                          p.localPalette = std::move(p.globalPalette);
                          // A moved-from vector has no guaranteed content, so it is cleared to
                          // make sure Assemble announces no global table.
                          p.globalPalette.clear();
                      },
                      true},
        StructureCase{"MissingTrailer", [](GifParts& p) { p.trailer = false; }, true},
        StructureCase{"EmptyCodeStream", [](GifParts& p) { p.codeStream.clear(); }, true},
        StructureCase{"ZeroWidth", [](GifParts& p) { p.width = 0; }, false},
        StructureCase{"ZeroHeight", [](GifParts& p) { p.height = 0; }, false},
        StructureCase{"InsideScreenAtOffset",
                      [](GifParts& p) {
                          // The single pixel lands on the last column and row: 4 + 1 = 5 and 3 + 1
                          // = 4, exactly the screen size.
                          p.screenWidth = 5;
                          p.screenHeight = 4;
                          p.left = 4;
                          p.top = 3;
                      },
                      true},
        StructureCase{"PastScreenRight",
                      [](GifParts& p) {
                          p.screenWidth = 5;
                          p.screenHeight = 4;
                          // One step further right, 5 + 1 = 6 exceeds the screen width of 5.
                          p.left = 5;
                      },
                      false},
        StructureCase{"PastScreenBottom",
                      [](GifParts& p) {
                          p.screenWidth = 5;
                          p.screenHeight = 4;
                          p.top = 4;
                      },
                      false},
        StructureCase{"ZeroSizedScreen",
                      [](GifParts& p) {
                          p.screenWidth = 0;
                          p.screenHeight = 0;
                      },
                      false},
        StructureCase{"WidestAllowed",
                      [](GifParts& p) {
                          // The screen grows along with the image, so the side limit is what
                          // decides and not the fit within the screen.
                          p.screenWidth = p.width = kMaxGifSide;
                      },
                      true},
        StructureCase{"TooWide",
                      [](GifParts& p) {
                          // PutU16 keeps 16 bits, so this case depends on kMaxGifSide + 1 still
                          // fitting in them.
                          p.screenWidth = p.width = kMaxGifSide + 1;
                      },
                      false},
        StructureCase{"TooTall",
                      [](GifParts& p) {
                          p.screenHeight = p.height = kMaxGifSide + 1;
                      },
                      false},
        StructureCase{"MinCodeSizeOne", [](GifParts& p) { p.minCodeSize = 1; }, false},
        StructureCase{"MinCodeSizeNine", [](GifParts& p) { p.minCodeSize = 9; }, false}),
    [](const ::testing::TestParamInfo<StructureCase>& info) { return info.param.name; });

// --- Damaged files --------------------------------------------------------------------------

class GifDamageTest : public ::testing::Test {
protected:
    // The file combines noise, interlacing, a local table and two extensions, so that cuts and
    // changes can hit many kinds of structure. It is decoded once undamaged; if that fails, the
    // ASSERT keeps the test body from running.
    void SetUp() override {
        GifParts p = ImageGif(23, 19, MakePixels(23, 19, 8, Pattern::kNoise), 8, 3, true);
        p.localPalette = MakePalette(8, 3);
        p.blocksBeforeImage = {Extension(0xF9, {0x04, 0x00, 0x00, 0x00}),
                               Extension(0xFE, Bytes(40, 'x'), 16)};
        file_ = Assemble(p);
        const std::optional<IndexedImage> image = DecodeGif(file_);
        ASSERT_TRUE(image.has_value());
        intact_ = *image;
    }

    // Tests work on copies of this, so each change starts from the intact file.
    Bytes file_;
    IndexedImage intact_;
};

TEST_F(GifDamageTest, TruncationRejectsUntilImageDataIsComplete) {
    // Only the trailer follows the image data's terminator.
    const std::size_t imageDataEnd = file_.size() - 1;
    // Runs from the empty input to the whole file. A file that lacks just the trailer must already
    // decode, while one that also lacks the sub-block terminator must not.
    for (std::size_t length = 0; length <= file_.size(); ++length) {
        SCOPED_TRACE(length);
        // A copy of exactly `length` bytes, so that sanitizers see any read past it.
        const Bytes prefix(file_.begin(), file_.begin() + static_cast<std::ptrdiff_t>(length));
        const std::optional<IndexedImage> image = DecodeGif(prefix);
        if (length < imageDataEnd) {
            ASSERT_FALSE(image.has_value());
        } else {
            ASSERT_TRUE(image.has_value());
            ASSERT_EQ(image->pixels, intact_.pixels);
        }
    }
}

TEST_F(GifDamageTest, CorruptedBytesGiveSaneResults) {
    for (std::size_t pos = 0; pos < file_.size(); ++pos) {
        // Flips the lowest bit, bit 4, the top bit, and all eight at once. That gives small
        // changes to sizes and codes as well as toggled flag bits.
        for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x10}, std::uint8_t{0x80},
                                  std::uint8_t{0xFF}}) {
            // The cast to int makes the message show a number; a uint8_t would be printed as a
            // character.
            SCOPED_TRACE(::testing::Message() << "byte " << pos << " xor " << int{flip});
            Bytes damaged = file_;
            damaged[pos] ^= flip;
            ExpectSane(DecodeGif(damaged));
        }
    }
    // A fixed seed makes a failing round, named by the trace, come back in the next run.
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        Bytes damaged = file_;
        // One to six writes. They may hit the same byte twice or store the value already there, so
        // a round can also leave the bytes unchanged.
        const int changes = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < changes; ++i) {
            // Since C++17 the right side of an assignment is evaluated first, so the value is
            // drawn before the position and the sequence does not vary between compilers.
            damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
        }
        // Cuts off 0 to 7 bytes, combining damage with truncation. The GIF header alone is longer
        // than that, so the size cannot wrap below zero.
        damaged.resize(damaged.size() - rng() % 8);
        ExpectSane(DecodeGif(damaged));
    }
}

}  // namespace
}  // namespace glint
