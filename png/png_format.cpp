/*
 * Walks a PNG file once from signature to IEND, without inflating its pixels, and tells whether
 * its structure holds and where the decoder must read. ReadPngLayout runs a Checker, which pulls
 * chunks one by one through a ForwardReader, checks each one's length, name and CRC, and only then
 * lets Accept act on it. Accept fills the shared PngLayout with the header's fields and with the
 * spans of the chunks the decoder needs. The flags for what has been seen enforce the chunk order,
 * so chunks must be accepted in file order. A failure leaves the caller an empty layout and a
 * PngProblem, which PngProblemText puts into words.
 */
#include "png/png_format.h"

#include <algorithm>
#include <optional>

namespace glint {

namespace {

// 2^31 - 1, the format's limit for a chunk's length; ReadHeader holds the width and height to it
// too.
constexpr std::uint32_t kMaxChunkLength = 0x7fffffff;
constexpr std::uint32_t kIhdrLength = 13;
// 33 bytes: the signature, the chunk's length and name, the 13 bytes of data and the CRC.
// DecodePngRows takes as many off the front of its parts before it looks for a palette.
constexpr std::uint64_t kSignatureAndHeader = 8 + 8 + kIhdrLength + 4;
constexpr std::size_t kBufferBytes = 64 * 1024;

// Packs a name the way ReadBe32 reads one from the file, so names compare as plain integers:
// "IHDR" is 0x49484452 in both.
constexpr std::uint32_t ChunkName(const char (&name)[5]) {
    return (std::uint32_t{static_cast<unsigned char>(name[0])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(name[1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(name[2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(name[3])};
}

constexpr std::uint32_t kIhdr = ChunkName("IHDR");
constexpr std::uint32_t kPlte = ChunkName("PLTE");
constexpr std::uint32_t kTrns = ChunkName("tRNS");
constexpr std::uint32_t kIdat = ChunkName("IDAT");
constexpr std::uint32_t kIend = ChunkName("IEND");

std::uint32_t ReadBe32(const std::uint8_t* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
           (std::uint32_t{in[2]} << 8) | in[3];
}

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The file from its start to its end, a buffer at a time.
class ForwardReader {
public:
    ForwardReader(ByteSource& file, const std::atomic<bool>* stop)
        : file_(file), stop_(stop), buffer_(kBufferBytes) {}

    // The file offset of the next byte to be handed out, not of the end of what has been buffered.
    std::uint64_t Position() const { return start_ + pos_; }

    // Hands the next `count` bytes to `use` a piece at a time; how many there
    // were (fewer only where the file ends), or nothing when reading failed.
    template <typename Use>
    std::optional<std::uint64_t> Feed(std::uint64_t count, Use&& use) {
        // Counted in 64 bits and never gathered, so a chunk of any length costs no more memory
        // than the buffer.
        std::uint64_t done = 0;
        while (done < count) {
            // Fill succeeds with an empty buffer at the end of the file, so the test after this
            // one tells the end from a failure.
            if (pos_ == end_ && !Fill()) return std::nullopt;
            if (pos_ == end_) break;  // the end of the file
            const auto piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(end_ - pos_, count - done));
            // The piece points into the buffer, which the next Fill overwrites: `use` must copy
            // what it wants to keep.
            use(std::span<const std::uint8_t>(buffer_.data() + pos_, piece));
            pos_ += piece;
            done += piece;
        }
        return done;
    }

    // The next `out.size()` bytes into `out`; how many came.
    std::optional<std::size_t> Take(std::span<std::uint8_t> out) {
        std::size_t at = 0;
        // Feed never hands over more than it was asked for, so the copies cannot run past `out`.
        const auto got = Feed(out.size(), [&](std::span<const std::uint8_t> piece) {
            std::copy(piece.begin(), piece.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
            at += piece.size();
        });
        if (!got) return std::nullopt;
        return static_cast<std::size_t>(*got);
    }

private:
    // Fails when asked to stop too: so a chunk of gigabytes is left within
    // one buffer of the asking.
    bool Fill() {
        // Feed passes this on as a failed read; ReadPngLayout turns it back into Stopped.
        if (stop_ && stop_->load(std::memory_order_relaxed)) return false;
        // Moves past the buffer just used up. On the first call end_ is 0, so reading starts at
        // offset 0; after a full first buffer start_ becomes 65536. Both positions are cleared
        // before the read, so Position() stays right if it fails.
        start_ += end_;
        pos_ = end_ = 0;
        const std::optional<std::size_t> got = file_.Read(start_, buffer_);
        if (!got) return false;
        end_ = *got;
        return true;
    }

    ByteSource& file_;
    const std::atomic<bool>* stop_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t start_ = 0;  // the file offset of the buffer's first byte
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// Appends a span, or lengthens the last one when the new one starts where it ends. With {0, 33} in
// the list, a chunk of 112 bytes at 33 makes it {0, 145}, while one at 60 starts a second span. A
// long run of IDAT chunks thus stays one entry.
void AddSpan(std::vector<PngSpan>& spans, std::uint64_t offset, std::uint64_t length) {
    if (!spans.empty() && spans.back().offset + spans.back().length == offset) {
        spans.back().length += length;
    } else {
        spans.push_back({offset, length});
    }
}

// A zlib stream's first two bytes: deflate, a window the format allows, the
// check bits right and no preset dictionary.
bool IsZlibHeader(std::uint8_t cmf, std::uint8_t flg) {
    // For 0x78 0x9c: the low four bits are 8 (deflate), the high four are 7 (a 32 KB window),
    // 0x789c is 30876 = 31 * 996, and bit 5 of 0x9c, the dictionary flag, is clear.
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0 &&
           (flg & 0x20) == 0;
}

// The state of one check, good for a single Run: the reader only goes forward and the seen flags
// are not reset.
class Checker {
public:
    Checker(ByteSource& file, std::size_t maxPixels, PngLayout& layout,
            const std::atomic<bool>* stop)
        : file_(file), reader_(file, stop), maxPixels_(maxPixels), layout_(layout), stop_(stop) {}

    PngProblem Run() {
        // Taken once, so every chunk is measured against the same length; reads that come up short
        // later are handled apart.
        const std::uint64_t size = file_.Size();
        if (size == 0) return PngProblem::Empty;
        std::array<std::uint8_t, 8> signature{};
        const auto got = reader_.Take(signature);
        if (!got) return PngProblem::ReadFailed;
        if (*got == 0) return PngProblem::Empty;  // shrank since it was opened
        // Compares only the bytes that came: a file of three bytes that match the signature's
        // start is TruncatedHeader, one with other bytes is NotPng.
        if (!std::equal(signature.begin(), signature.begin() + static_cast<std::ptrdiff_t>(*got),
                        kPngSignature.begin())) {
            return PngProblem::NotPng;
        }
        if (*got < signature.size()) return PngProblem::TruncatedHeader;
        for (;;) {
            // Small chunks may come wholly from the buffer without reaching Fill, so the flag is
            // looked at here as well.
            if (stop_ && stop_->load(std::memory_order_relaxed)) return PngProblem::Stopped;
            const PngProblem problem = NextChunk(size);
            // Once IEND is accepted the loop ends, and bytes after it are not looked at.
            if (problem != PngProblem::None || ended_) return problem;
        }
    }

private:
    // Where the file ends before it should; `inIdat`: inside an IDAT chunk.
    PngProblem EndedEarly(bool inIdat) const {
        // The kind depends on how much of the picture came through. Only when another chunk has
        // closed the IDAT run is the image data known to be whole, and the loss is then
        // TruncatedEnd; a file that stops right after an IDAT chunk is still Truncated.
        if (!seenHeader_) return PngProblem::TruncatedHeader;
        if (idat_ != IdatRun::Over || inIdat) return PngProblem::Truncated;
        return PngProblem::TruncatedEnd;
    }

    PngProblem NextChunk(std::uint64_t size) {
        // Noted before the head is read, so that the span given to the decoder starts at the
        // chunk's length field.
        const std::uint64_t chunkAt = reader_.Position();
        std::array<std::uint8_t, 8> head{};
        const auto got = reader_.Take(head);
        if (!got) return PngProblem::ReadFailed;
        if (*got < head.size()) return EndedEarly(false);
        const std::uint32_t length = ReadBe32(head.data());
        const std::uint32_t name = ReadBe32(head.data() + 4);
        // Comes before the general checks, so anything but a 13-byte IHDR in first place is
        // NoHeader, whatever else is wrong with it. ReadHeader relies on that length.
        if (!seenHeader_ && (name != kIhdr || length != kIhdrLength)) return PngProblem::NoHeader;
        if (length > kMaxChunkLength) return PngProblem::BadChunkLength;
        for (std::size_t i = 4; i < 8; ++i) {
            if (!IsLetter(head[i])) return PngProblem::BadChunkName;
        }
        const bool isIdat = name == kIdat;
        // The run closes as soon as another chunk's head is seen, before that chunk is checked, so
        // a file cut inside its IEND is reported as TruncatedEnd and not as Truncated.
        if (!isIdat && idat_ == IdatRun::Going) idat_ = IdatRun::Over;
        // Each chunk is checked against the file's length before it is read.
        if (chunkAt + 8 + std::uint64_t{length} + 4 > size) return EndedEarly(isIdat);

        // The header is the one chunk whose data the check reads.
        std::vector<std::uint8_t> kept;
        const bool keep = name == kIhdr;
        // The CRC covers the name and the data but not the length; it starts with the name here
        // and goes on with each piece below.
        std::uint32_t crc = PngCrc32(std::span(head).subspan(4));
        const auto fed = reader_.Feed(length, [&](std::span<const std::uint8_t> piece) {
            crc = PngCrc32(piece, crc);
            if (keep) kept.insert(kept.end(), piece.begin(), piece.end());
            if (isIdat) {
                // The stream runs on across IDAT chunks, which may be empty or hold one byte, so
                // its first two bytes may come from different chunks.
                for (std::size_t i = 0; i < piece.size() && zlibHead_.size() < 2; ++i) {
                    zlibHead_.push_back(piece[i]);
                }
            }
        });
        if (!fed) return PngProblem::ReadFailed;
        // Short only when the file shrank since it was opened.
        if (*fed < length) return EndedEarly(isIdat);
        std::array<std::uint8_t, 4> stored{};
        const auto gotCrc = reader_.Take(stored);
        if (!gotCrc) return PngProblem::ReadFailed;
        if (*gotCrc < stored.size()) return EndedEarly(isIdat);
        // Accept runs only after this match, so a damaged chunk's data never gets into the layout.
        if (ReadBe32(stored.data()) != crc) return PngProblem::BadCrc;

        return Accept(name, length, chunkAt, kept);
    }

    PngProblem Accept(std::uint32_t name, std::uint32_t length, std::uint64_t chunkAt,
                      const std::vector<std::uint8_t>& data) {
        // The whole chunk: length and name, data, CRC. In 64 bits, as the sum can pass 32.
        const std::uint64_t chunkBytes = 8 + std::uint64_t{length} + 4;
        if (name == kIdat) {
            if (idat_ == IdatRun::Over) return PngProblem::MisplacedChunk;
            if (layout_.colourType == kPngIndexed && !seenPalette_) return PngProblem::NoPalette;
            idat_ = IdatRun::Going;
            layout_.imageDataBytes += length;
            // Head and CRC are included because the decoder finds the chunk bounds and checks the
            // CRCs again for itself.
            AddSpan(layout_.decoderParts, chunkAt, chunkBytes);
            return PngProblem::None;
        }
        switch (name) {
            case kIhdr:
                // Also keeps a second IHDR, whose length nothing has checked, away from
                // ReadHeader's fixed offsets.
                if (seenHeader_) return PngProblem::MisplacedChunk;
                seenHeader_ = true;
                // From offset 0, to take in the signature, which is no chunk of its own.
                AddSpan(layout_.decoderParts, 0, kSignatureAndHeader);
                return ReadHeader(data);
            case kPlte:
                return ReadPalette(length, chunkAt, chunkBytes);
            case kTrns:
                return ReadTransparency(length, chunkAt, chunkBytes);
            case kIend:
                if (idat_ == IdatRun::None) return PngProblem::NoPixels;
                if (length != 0) return PngProblem::BadEnd;
                // Judged only here, when all IDAT chunks have been seen and the two bytes must be
                // there.
                if (zlibHead_.size() < 2 || !IsZlibHeader(zlibHead_[0], zlibHead_[1])) {
                    return PngProblem::BadCompressedData;
                }
                // The decoder needs this chunk too: after the last IDAT's data it takes 12 bytes,
                // that chunk's CRC and the next head, to learn that the run is over.
                AddSpan(layout_.decoderParts, chunkAt, chunkBytes);
                ended_ = true;
                return PngProblem::None;
            default:
                // Bit 5 of the first letter clear (upper case): a decoder
                // that does not know the chunk must not go on.
                if ((name & 0x20000000) == 0) return PngProblem::UnknownCriticalChunk;
                // An unknown chunk that may be skipped gets no span, so the decoder never reads
                // it, though its CRC had to match.
                return PngProblem::None;
        }
    }

    PngProblem ReadHeader(const std::vector<std::uint8_t>& data) {
        layout_.width = ReadBe32(data.data());
        layout_.height = ReadBe32(data.data() + 4);
        layout_.bitDepth = data[8];
        layout_.colourType = data[9];
        // With both sides below 2^31 the 64-bit product further down cannot overflow.
        if (layout_.width == 0 || layout_.height == 0 || layout_.width > kMaxChunkLength ||
            layout_.height > kMaxChunkLength) {
            return PngProblem::BadDimensions;
        }
        if (!IsPngDepthAllowed(layout_.colourType, layout_.bitDepth)) return PngProblem::BadDepth;
        if (data[10] != 0 || data[11] != 0 || data[12] > 1) return PngProblem::BadMethods;
        layout_.interlaced = data[12] == 1;
        // Before anything more of the file is read.
        if (std::uint64_t{layout_.width} * layout_.height > maxPixels_) return PngProblem::TooLarge;
        return PngProblem::None;
    }

    PngProblem ReadPalette(std::uint32_t length, std::uint64_t chunkAt, std::uint64_t chunkBytes) {
        const std::uint8_t type = layout_.colourType;
        // A palette must come before transparency and pixels, at most once, and grey pictures may
        // have none.
        if (seenPalette_ || seenTransparency_ || idat_ != IdatRun::None || type == kPngGrey ||
            type == kPngGreyAlpha) {
            return PngProblem::MisplacedChunk;
        }
        seenPalette_ = true;
        const std::uint32_t entries = length / 3;
        // An index of 4 bits reaches 16 colours, so at most 48 bytes; the largest palette, 256
        // colours, takes the 768 bytes that ReadSideChunks accepts as its limit.
        const std::uint32_t most = type == kPngIndexed ? 1u << layout_.bitDepth : 256;
        if (length % 3 != 0 || entries == 0 || entries > most) return PngProblem::BadPalette;
        // A suggested palette of a true-colour picture is no part of its pixels.
        if (type != kPngIndexed) return PngProblem::None;
        // Stays 0 for other colour types; ReadTransparency measures an indexed picture's alpha
        // bytes against it.
        layout_.paletteEntries = entries;
        AddSpan(layout_.decoderParts, chunkAt, chunkBytes);
        return PngProblem::None;
    }

    PngProblem ReadTransparency(std::uint32_t length, std::uint64_t chunkAt,
                                std::uint64_t chunkBytes) {
        const std::uint8_t type = layout_.colourType;
        // An indexed picture's alpha values belong to palette entries, so the palette has to be
        // there first.
        if (seenTransparency_ || idat_ != IdatRun::None || (type == kPngIndexed && !seenPalette_)) {
            return PngProblem::MisplacedChunk;
        }
        seenTransparency_ = true;
        // One 16-bit sample for grey, three for RGB, or a byte for each palette entry. An indexed
        // picture may give fewer, and the remaining entries stay opaque in the decoder. Types with
        // their own alpha channel match none of these and are refused.
        const bool fits = (type == kPngGrey && length == 2) || (type == kPngRgb && length == 6) ||
                          (type == kPngIndexed && length <= layout_.paletteEntries);
        if (!fits) return PngProblem::BadTransparency;
        AddSpan(layout_.decoderParts, chunkAt, chunkBytes);
        return PngProblem::None;
    }

    // Only moves forward: Accept goes from None to Going at the first IDAT, NextChunk from Going
    // to Over at the next other chunk. An IDAT met in Over is misplaced.
    enum class IdatRun { None, Going, Over };

    ByteSource& file_;
    ForwardReader reader_;
    std::size_t maxPixels_;
    // Filled in while the check runs, so it is half done if a later chunk fails; ReadPngLayout
    // clears it then.
    PngLayout& layout_;
    const std::atomic<bool>* stop_;
    bool seenHeader_ = false;
    bool seenPalette_ = false;
    bool seenTransparency_ = false;
    bool ended_ = false;
    IdatRun idat_ = IdatRun::None;
    std::vector<std::uint8_t> zlibHead_;
};

// For each byte value, the outcome of eight single-bit CRC steps, worked out at compile time. 0x80
// shifts down to 1 in seven steps, and the eighth turns it into 0xedb88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::uint32_t PngCrc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    // Inverting on the way in and out lets a result be passed back as `crc` to go on with the next
    // piece: this undoes the last inversion. No bytes give `crc` back unchanged.
    crc = ~crc;
    for (std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// Turns down unknown colour types too, which lets the decoder's switches treat whatever they do
// not name as the remaining valid type.
bool IsPngDepthAllowed(std::uint8_t colourType, std::uint8_t bitDepth) {
    switch (colourType) {
        case kPngGrey:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 ||
                   bitDepth == 16;
        case kPngIndexed:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case kPngRgb:
        case kPngGreyAlpha:
        case kPngRgba:
            return bitDepth == 8 || bitDepth == 16;
        default:
            return false;
    }
}

PngProblem ReadPngLayout(ByteSource& file, std::size_t maxPixels, PngLayout& layout,
                         const std::atomic<bool>* stop) {
    layout = PngLayout{};
    Checker checker(file, maxPixels, layout, stop);
    PngProblem problem = checker.Run();
    // A stop inside Fill looks like a failed read from outside, so the flag is asked again to tell
    // the two apart.
    if (problem == PngProblem::ReadFailed && stop && stop->load()) problem = PngProblem::Stopped;
    // A caller gets no dimensions for a refused picture, not even for one that is TooLarge.
    if (problem != PngProblem::None) layout = PngLayout{};
    return problem;
}

// The views are of string literals, so they stay valid for as long as the program runs.
std::wstring_view PngProblemText(PngProblem problem) {
    switch (problem) {
        case PngProblem::None:
            return L"";
        case PngProblem::Empty:
            return L"the file is empty";
        case PngProblem::NotPng:
            return L"it is not a PNG file";
        case PngProblem::TruncatedHeader:
            return L"the file ends inside its header";
        case PngProblem::Truncated:
            return L"the file ends before its pixels";
        case PngProblem::TruncatedEnd:
            return L"the file is cut short after its pixels";
        case PngProblem::NoHeader:
            return L"its header is missing or damaged";
        case PngProblem::BadDimensions:
            return L"its header gives a width or height of zero or beyond the format's limit";
        case PngProblem::BadDepth:
            return L"its colour type and bit depth are not a pair the PNG format allows";
        case PngProblem::BadMethods:
            return L"its header names a compression, filter or interlace method PNG does not have";
        case PngProblem::BadChunkLength:
            return L"it gives a part of it a length beyond the format's limit";
        case PngProblem::BadChunkName:
            return L"it holds a part without a valid name";
        case PngProblem::BadCrc:
            return L"a part of it is damaged (its checksum does not match)";
        case PngProblem::UnknownCriticalChunk:
            return L"it holds a part the viewer does not know and may not skip";
        case PngProblem::MisplacedChunk:
            return L"its parts are not in the order the PNG format prescribes";
        case PngProblem::NoPalette:
            return L"it has no palette, which its colour type needs";
        case PngProblem::BadPalette:
            return L"its palette is not valid";
        case PngProblem::BadTransparency:
            return L"its transparency does not fit its colour type";
        case PngProblem::NoPixels:
            return L"it holds no pixels";
        case PngProblem::BadEnd:
            return L"its end part is not valid";
        case PngProblem::BadCompressedData:
            return L"its compressed pixels are damaged";
        case PngProblem::TooLarge:
            return L"its picture is larger than 64 megapixels";
        case PngProblem::ReadFailed:
            return L"the file could not be read";
        case PngProblem::Stopped:
            return L"its loading was stopped";
        // This and the two after it come from DecodePngRows, not from the check, which does not
        // inflate the pixels.
        case PngProblem::MissingPixels:
            return L"its compressed pixels end before its last row";
        case PngProblem::BadFilter:
            return L"a row of it names a filter the PNG format does not have";
        // The figure is kMaxInterlacedPixels in words; the two have to change together.
        case PngProblem::InterlacedTooLarge:
            return L"it is interlaced and larger than the 4 megapixels the viewer shows of such "
                   L"pictures";
    }
    // Reached only by a value without a case above; the switch has no default.
    return L"it cannot be read";
}

}  // namespace glint
