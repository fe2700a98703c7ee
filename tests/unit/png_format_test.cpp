// The PNG check that stands before the system's decoder: files made chunk by
// chunk, each case bending one part of a good file, every cut of a good file,
// and what the decoder is handed of a file that passes, which libpng must
// read as the same picture.
#include "png/png_format.h"

#include <gtest/gtest.h>
#include <png.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/made_up_png.h"

// The cases name only the fields they change; GCC 12 takes the rest, left to
// their default member initializers, for forgotten ones.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace glint {

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in glint
// itself, outside the unnamed namespace below. A failed comparison then prints the problem's
// number together with its text.
inline void PrintTo(PngProblem problem, std::ostream* os) {
    // Each wide character is narrowed to a single char further down, which keeps the message
    // readable only while the text is ASCII.
    const std::wstring_view text = PngProblemText(problem);
    *os << static_cast<int>(problem) << " (\"" << std::string(text.begin(), text.end()) << "\")";
}

namespace {

namespace png = made_up_png;
using Bytes = std::vector<std::uint8_t>;

// The cap counts pixels, not bytes: the 5 x 3 picture passes with a cap of 15 and fails with 14.
// This default is 67,108,864 pixels, far above the small pictures here and far below the huge ones
// in the TooLarge cases.
constexpr std::size_t kCap = 64u * 1024 * 1024;

// One chunk, field by field; the length and the CRC are right unless given.
struct Part {
    std::string name;
    Bytes data;
    // Replaces only the number in the length field. The data is still written in full, so the
    // field and the chunk can disagree.
    std::optional<std::uint32_t> length;
    // Replaces the last four bytes of the finished chunk; everything before them stays as it would
    // be in a good file.
    std::optional<std::uint32_t> crc;
};

// Lets png::Chunk make a correct chunk first and then overwrites single fields in it. A case
// therefore differs from a good file only where its Part says so, and changed data gets a matching
// CRC unless the case asks for another.
Bytes Build(const std::vector<Part>& parts) {
    Bytes out = png::Signature();
    for (const Part& part : parts) {
        Bytes chunk = png::Chunk(part.name, part.data);
        Bytes head;
        png::AppendBe32(head, part.length.value_or(static_cast<std::uint32_t>(part.data.size())));
        // Overwrites the first four bytes in place. A PNG CRC covers the chunk's name and data but
        // not its length, so a false length leaves the CRC correct.
        std::copy(head.begin(), head.end(), chunk.begin());
        if (part.crc) {
            Bytes crc;
            png::AppendBe32(crc, *part.crc);
            // The CRC is found from the end of the chunk, which works for data of whatever size,
            // including none.
            std::copy(crc.begin(), crc.end(), chunk.end() - 4);
        }
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// A 5 x 3 RGB picture in two IDAT chunks, with a text chunk before and a
// time chunk after them.
constexpr std::uint32_t kPixels[15] = {0xff0000, 0x00ff00, 0x0000ff, 0x102030, 0xfefefe,
                                       0x000000, 0x808080, 0x123456, 0xabcdef, 0x010203,
                                       0xffffff, 0x7f7f7f, 0x00ffff, 0xff00ff, 0xffff00};

Bytes ImageData() { return png::ZlibStored(png::RgbRows(5, 3, kPixels)); }

// The cases pick parts by position, so this order is part of the contract: 0 IHDR, 1 tEXt, 2 and 3
// the IDATs, 4 tIME, 5 IEND. Adding or moving a part here shifts what the indices in the tests
// below refer to.
std::vector<Part> GoodParts() {
    const Bytes data = ImageData();
    // The split at 20 bytes is repeated in Cases and in the arithmetic of the cut test, so the
    // three have to change together. The image data has to be longer than that for the second IDAT
    // to hold something.
    const Bytes first(data.begin(), data.begin() + 20);
    const Bytes rest(data.begin() + 20, data.end());
    return {
        {"IHDR", png::HeaderData(5, 3, 8, kPngRgb)},
        {"tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}},
        {"IDAT", first},
        {"IDAT", rest},
        {"tIME", Bytes{0x07, 0xea, 1, 2, 3, 4, 5}},
        {"IEND", {}},
    };
}

// An indexed picture with its palette and transparency.
std::vector<Part> IndexedParts(std::uint8_t bitDepth = 8) {
    // The indices run from 0 to 2 and so stay inside the three-colour palette. The tRNS chunk
    // covers only two of those colours; PNG allows it to be shorter than the palette and treats
    // the rest as opaque. The bit depth changes the header alone, while the rows are made the same
    // way.
    const std::uint8_t indices[6] = {0, 1, 2, 1, 0, 2};
    return {
        {"IHDR", png::HeaderData(3, 2, bitDepth, kPngIndexed)},
        {"PLTE", Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255}},
        {"tRNS", Bytes{255, 128}},
        {"IDAT", png::ZlibStored(png::IndexRows(3, 2, indices))},
        {"IEND", {}},
    };
}

// Runs the check on a file in memory. The layout is copied out whatever the verdict, and a caller
// that wants only the verdict leaves the pointer null.
PngProblem Check(const Bytes& file, PngLayout* layout = nullptr, std::size_t cap = kCap) {
    MemorySource source(file);
    PngLayout seen;
    const PngProblem problem = ReadPngLayout(source, cap, seen);
    if (layout) *layout = seen;
    return problem;
}

// What libpng makes of a file: 0x00RRGGBB pixels, empty when it refuses it.
std::vector<std::uint32_t> DecodeWithLibpng(const Bytes& file) {
    // libpng's simplified interface requires the structure to be zeroed and its version set before
    // the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    // BGRA bytes read as one 32-bit number give 0xAARRGGBB on a little-endian machine, the order
    // kPixels is written in.
    image.format = PNG_FORMAT_BGRA;
    // The size is known only after the header has been read. The buffer holds one 32-bit value per
    // pixel without padding, which matches the row stride of 0 passed below, libpng's word for
    // tightly packed rows.
    std::vector<std::uint32_t> pixels(std::size_t{image.width} * image.height);
    const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    png_image_free(&image);
    if (!read) return {};
    // Clears the alpha byte, so an opaque red of 0xffff0000 compares equal to 0xff0000 in kPixels.
    // Differences in transparency are therefore not seen by comparisons of these pixels.
    for (std::uint32_t& p : pixels) p &= 0xffffff;
    return pixels;
}

// Joins the spans in their listed order. Their offsets count from the start of the file, signature
// included, so the result can be given to libpng as a file of its own.
Bytes DecoderBytes(const Bytes& file, const PngLayout& layout) {
    Bytes out;
    for (const PngSpan& span : layout.decoderParts) {
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(span.offset),
                   file.begin() + static_cast<std::ptrdiff_t>(span.offset + span.length));
    }
    return out;
}

TEST(PngFormat, AGoodFileHandsTheDecoderItsPictureChunksOnly) {
    const Bytes file = Build(GoodParts());
    // Proves the helpers first: if libpng could not read the made-up file, the verdicts after this
    // would say nothing about the check.
    ASSERT_EQ(DecodeWithLibpng(file),
              std::vector<std::uint32_t>(std::begin(kPixels), std::end(kPixels)))
        << "the made-up file is a PNG libpng reads";
    PngLayout layout;
    ASSERT_EQ(Check(file, &layout), PngProblem::None);
    EXPECT_EQ(layout.width, 5u);
    EXPECT_EQ(layout.height, 3u);
    EXPECT_EQ(layout.bitDepth, 8);
    EXPECT_EQ(layout.colourType, kPngRgb);
    EXPECT_FALSE(layout.interlaced);
    // The size is the sum over both IDATs, without their lengths, names and CRCs.
    EXPECT_EQ(layout.imageDataBytes, ImageData().size());
    // Signature and IHDR; both IDATs as one run; IEND.
    ASSERT_EQ(layout.decoderParts.size(), 3u);
    const Bytes handed = DecoderBytes(file, layout);
    std::vector<Part> plain = GoodParts();
    // The later part goes first. Erasing tEXt at 1 before this would move tIME from 4 to 3, and
    // the second erase would hit IEND.
    plain.erase(plain.begin() + 4);
    plain.erase(plain.begin() + 1);
    EXPECT_EQ(handed, Build(plain)) << "the text and time chunks are left out";
    // Comparing bytes shows that nothing else was dropped; decoding both shows that the shortened
    // file is still a whole PNG with the same pixels.
    EXPECT_EQ(DecodeWithLibpng(handed), DecodeWithLibpng(file));
}

TEST(PngFormat, AnIndexedFileKeepsItsPaletteAndTransparency) {
    const Bytes file = Build(IndexedParts());
    ASSERT_FALSE(DecodeWithLibpng(file).empty());
    PngLayout layout;
    ASSERT_EQ(Check(file, &layout), PngProblem::None);
    // Nine bytes of PLTE are three colours of three bytes each.
    EXPECT_EQ(layout.paletteEntries, 3u);
    EXPECT_EQ(DecoderBytes(file, layout), file) << "every chunk of it makes the picture";
    EXPECT_EQ(layout.decoderParts.size(), 1u) << "adjacent chunks make one span";
}

struct Case {
    const char* what;
    std::vector<Part> parts;
    PngProblem problem;
};

// The list is taken by value, so the shared good lists in Cases stay untouched and calls can be
// nested. This one keeps all positions as they were.
std::vector<Part> With(std::vector<Part> parts, std::size_t index, Part part) {
    parts[index] = std::move(part);
    return parts;
}

// The new part ends up at the given index, and the parts from there on move back by one.
std::vector<Part> Inserted(std::vector<Part> parts, std::size_t index, Part part) {
    parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(index), std::move(part));
    return parts;
}

// In nested calls the inner one runs first, so the outer index refers to the shortened list.
// Without(Without(good, 3), 2) removes the later IDAT and then the earlier one, whose index has
// not moved.
std::vector<Part> Without(std::vector<Part> parts, std::size_t index) {
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(index));
    return parts;
}

Part Header(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t type,
            std::uint8_t interlace = 0) {
    return {"IHDR", png::HeaderData(width, height, depth, type, interlace)};
}

// Changes one byte of the 13 in an IHDR: 10 is the compression method, 11 the filter method and 12
// the interlace method. Build computes the CRC afterwards, so the value is judged and not a
// damaged chunk.
Part HeaderBytes(std::size_t at, std::uint8_t value) {
    Bytes data = png::HeaderData(5, 3, 8, kPngRgb);
    data[at] = value;
    return {"IHDR", data};
}

std::vector<Case> Cases() {
    const std::vector<Part> good = GoodParts();
    const std::vector<Part> indexed = IndexedParts();
    const Bytes data = ImageData();
    Bytes badZlib = data;
    badZlib[1] ^= 1;  // the check bits no longer divide by 31
    Bytes dictionary = {0x78, 0x20};
    // Makes the two header bytes divide by 31 again, so that only the dictionary flag, 0x20, is
    // left to object to. 0x7820 is 992 x 31 already, so a whole 31 is added: the byte becomes
    // 0x3f, the flag stays set, and 0x783f is 993 x 31.
    dictionary[1] = static_cast<std::uint8_t>(dictionary[1] + (31 - ((0x78 << 8) | 0x20) % 31));
    // In a Part the third value is the length and the fourth the CRC, and an empty pair of braces
    // in third place keeps the true length. Changing only the header leaves image data that no
    // longer fits it. The interlaced case still expects None, so the check is not expected to hold
    // the pixels against the header. A one-bit picture may have two colours, which is why three
    // are refused there.
    return {
        {"a grey picture of one bit",
         {Header(9, 1, 1, kPngGrey), {"IDAT", png::ZlibStored(Bytes{0, 0xaa, 0x80})}, {"IEND", {}}},
         PngProblem::None},
        {"an unknown side chunk", Inserted(good, 1, {"zzZz", Bytes{1, 2, 3}}), PngProblem::None},
        {"the zlib header split over two IDATs",
         Inserted(With(good, 2, {"IDAT", Bytes(data.begin(), data.begin() + 1)}), 3,
                  {"IDAT", Bytes(data.begin() + 1, data.begin() + 20)}),
         PngProblem::None},
        {"an empty IDAT first", Inserted(good, 2, {"IDAT", {}}), PngProblem::None},
        {"a suggested palette for colour", Inserted(good, 1, {"PLTE", Bytes{1, 2, 3}}),
         PngProblem::None},
        {"interlaced", With(good, 0, Header(5, 3, 8, kPngRgb, 1)), PngProblem::None},
        {"no IHDR first", Without(good, 0), PngProblem::NoHeader},
        {"an IHDR of 12 bytes", With(good, 0, {"IHDR", Bytes(12, 1)}), PngProblem::NoHeader},
        {"an IHDR that says 14 bytes", With(good, 0, {"IHDR", png::HeaderData(5, 3, 8, 2), 14}),
         PngProblem::NoHeader},
        {"a width of 0", With(good, 0, Header(0, 3, 8, kPngRgb)), PngProblem::BadDimensions},
        {"a height of 0", With(good, 0, Header(5, 0, 8, kPngRgb)), PngProblem::BadDimensions},
        {"a width of 2^31", With(good, 0, Header(0x80000000u, 1, 8, kPngRgb)),
         PngProblem::BadDimensions},
        {"RGB at 4 bits", With(good, 0, Header(5, 3, 4, kPngRgb)), PngProblem::BadDepth},
        {"indexed at 16 bits", With(good, 0, Header(5, 3, 16, kPngIndexed)), PngProblem::BadDepth},
        {"colour type 5", With(good, 0, Header(5, 3, 8, 5)), PngProblem::BadDepth},
        {"grey at 3 bits", With(good, 0, Header(5, 3, 3, kPngGrey)), PngProblem::BadDepth},
        {"compression method 1", With(good, 0, HeaderBytes(10, 1)), PngProblem::BadMethods},
        {"filter method 1", With(good, 0, HeaderBytes(11, 1)), PngProblem::BadMethods},
        {"interlace method 2", With(good, 0, HeaderBytes(12, 2)), PngProblem::BadMethods},
        {"a length of 2^31", With(good, 1, {"tEXt", {}, 0x80000000u}), PngProblem::BadChunkLength},
        {"a chunk name with a digit", With(good, 1, {"tEX1", {}}), PngProblem::BadChunkName},
        {"a chunk name with a space", With(good, 4, {"ti E", {}}), PngProblem::BadChunkName},
        {"a wrong CRC on IHDR",
         With(good, 0, {"IHDR", png::HeaderData(5, 3, 8, 2), {}, 0x12345678}), PngProblem::BadCrc},
        {"a wrong CRC on a side chunk", With(good, 1, {"tEXt", Bytes{'a', 0}, {}, 0}),
         PngProblem::BadCrc},
        {"a wrong CRC on IDAT",
         With(good, 3, {"IDAT", Bytes(data.begin() + 20, data.end()), {}, 1}), PngProblem::BadCrc},
        {"a wrong CRC on IEND", With(good, 5, {"IEND", {}, {}, 0}), PngProblem::BadCrc},
        {"an unknown critical chunk", Inserted(good, 1, {"ZZZZ", {}}),
         PngProblem::UnknownCriticalChunk},
        {"a second IHDR", Inserted(good, 1, good[0]), PngProblem::MisplacedChunk},
        {"IDATs apart", Inserted(good, 3, {"tEXt", Bytes{'a', 0}}), PngProblem::MisplacedChunk},
        {"a PLTE after IDAT", Inserted(indexed, 4, indexed[1]), PngProblem::MisplacedChunk},
        {"a second PLTE", Inserted(indexed, 2, indexed[1]), PngProblem::MisplacedChunk},
        {"a PLTE after tRNS", Inserted(Without(indexed, 1), 2, indexed[1]),
         PngProblem::MisplacedChunk},
        {"a PLTE in a grey picture",
         Inserted(With(good, 0, Header(5, 3, 8, kPngGrey)), 1, {"PLTE", Bytes{1, 2, 3}}),
         PngProblem::MisplacedChunk},
        {"a tRNS after IDAT", Inserted(Without(indexed, 2), 3, indexed[2]),
         PngProblem::MisplacedChunk},
        {"a second tRNS", Inserted(indexed, 2, indexed[2]), PngProblem::MisplacedChunk},
        {"an indexed picture without PLTE", Without(Without(indexed, 2), 1), PngProblem::NoPalette},
        {"a palette of 4 bytes", With(indexed, 1, {"PLTE", Bytes{1, 2, 3, 4}}),
         PngProblem::BadPalette},
        {"an empty palette", With(indexed, 1, {"PLTE", {}}), PngProblem::BadPalette},
        {"257 colours", With(indexed, 1, {"PLTE", Bytes(3 * 257, 9)}), PngProblem::BadPalette},
        {"3 colours at one bit", With(IndexedParts(1), 1, {"PLTE", Bytes(9, 9)}),
         PngProblem::BadPalette},
        {"more transparency than colours", With(indexed, 2, {"tRNS", Bytes{1, 2, 3, 4}}),
         PngProblem::BadTransparency},
        {"an RGB tRNS of 4 bytes", Inserted(good, 1, {"tRNS", Bytes(4, 0)}),
         PngProblem::BadTransparency},
        {"a tRNS with an alpha channel",
         Inserted(With(good, 0, Header(5, 3, 8, kPngRgba)), 1, {"tRNS", Bytes(6, 0)}),
         PngProblem::BadTransparency},
        {"no IDAT", Without(Without(good, 3), 2), PngProblem::NoPixels},
        {"an IEND with data", With(good, 5, {"IEND", Bytes{0}}), PngProblem::BadEnd},
        {"a zlib header whose check fails", With(Without(good, 3), 2, {"IDAT", badZlib}),
         PngProblem::BadCompressedData},
        {"a zlib stream with a dictionary", With(Without(good, 3), 2, {"IDAT", dictionary}),
         PngProblem::BadCompressedData},
        {"one byte of image data", With(Without(good, 3), 2, {"IDAT", Bytes{0x78}}),
         PngProblem::BadCompressedData},
        {"a 100000 x 100000 picture", With(good, 0, Header(100000, 100000, 8, kPngRgb)),
         PngProblem::TooLarge},
        {"a picture of 2^31 - 1 rows", With(good, 0, Header(1, 0x7fffffff, 8, kPngGrey)),
         PngProblem::TooLarge},
    };
}

TEST(PngFormat, EachBentPartIsFoundWhereItIs) {
    for (const Case& c : Cases()) {
        // Names the case in a failure. The comparison is an EXPECT, so the remaining cases still
        // run.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Check(Build(c.parts)), c.problem);
    }
}

TEST(PngFormat, TheCapIsTheCallersAndComesBeforeTheRestOfTheFile) {
    std::vector<Part> parts = GoodParts();
    // The cap is inclusive: 5 x 3 makes 15 pixels, which a cap of 15 still admits.
    EXPECT_EQ(Check(Build(parts), nullptr, 15), PngProblem::None);
    EXPECT_EQ(Check(Build(parts), nullptr, 14), PngProblem::TooLarge);
    // A huge picture whose file is cut right after its header, or goes on
    // with garbage, is too large before it is anything else.
    parts[0] = Header(20000, 20000, 8, kPngRgba);
    Bytes file = Build(parts);
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, name 4, data 13, CRC 4. The
    // header is whole and its CRC correct, so its 400,000,000 pixels can be judged.
    file.resize(8 + 25);
    EXPECT_EQ(Check(file, nullptr, kCap), PngProblem::TooLarge);
    // Read as a chunk, these bytes would give a length of 0xeeeeeeee, which is past 2^31 and a
    // problem of its own. The size has to be reported before it.
    file.insert(file.end(), 100, 0xee);
    EXPECT_EQ(Check(file, nullptr, kCap), PngProblem::TooLarge);
}

TEST(PngFormat, EveryCutOfAGoodFileIsRefusedAndSaysWhere) {
    const Bytes file = Build(GoodParts());
    // Where the parts start: IHDR at 8, tEXt at 33, the IDATs, tIME, IEND.
    const std::size_t ihdrEnd = 33;
    // Each chunk adds 12 bytes to its data for length, name and CRC, so the ten bytes of text end
    // at 55.
    const std::size_t textEnd = ihdrEnd + 12 + 10;
    const std::size_t idatEnd = textEnd + 12 + 20 + 12 + (ImageData().size() - 20);
    for (std::size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        // In a buffer of exactly its size, so that the sanitizers catch a read past it.
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        // The answer for what is left over: image data known to be complete, but no whole IEND.
        // That starts 8 bytes past the last IDAT, once the length and name of tIME are there. A
        // cut inside the signature counts as a truncated header, not as another kind of file.
        PngProblem expected = PngProblem::TruncatedEnd;
        if (length == 0)
            expected = PngProblem::Empty;
        else if (length < ihdrEnd)
            expected = PngProblem::TruncatedHeader;
        // Until the next chunk's name is read, more image data may follow.
        else if (length < idatEnd + 8)
            expected = PngProblem::Truncated;
        EXPECT_EQ(Check(cut), expected);
    }
    Bytes longer = file;
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_EQ(Check(longer), PngProblem::None) << "bytes after IEND are left alone";
}

TEST(PngFormat, OtherFilesAndFailingReadsAreToldApart) {
    EXPECT_EQ(Check(Bytes{'G', 'I', 'F', '8', '9', 'a'}), PngProblem::NotPng);
    // Four bytes are fewer than a signature, yet they already differ from it, so the file is not
    // taken for a PNG cut short. The next line is right for seven bytes and wrong in the eighth.
    EXPECT_EQ(Check(Bytes{'B', 'M', 0, 0}), PngProblem::NotPng);
    EXPECT_EQ(Check(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, 'x'}), PngProblem::NotPng);

    // A file that shrank after it was opened, and one that cannot be read.
    class Source final : public ByteSource {
    public:
        Source(Bytes bytes, std::uint64_t claimed, bool failing)
            : bytes_(std::move(bytes)), claimed_(claimed), failing_(failing) {}
        // The claimed size may be larger than what bytes_ holds, which is how a file looks that
        // shrank after its size was taken.
        std::uint64_t Size() const override { return claimed_; }
        std::optional<std::size_t> Read(std::uint64_t offset,
                                        std::span<std::uint8_t> out) override {
            // Reads from the start of the file succeed and later ones fail, so the signature and
            // header are accepted before the error comes.
            if (failing_ && offset > 0) return std::nullopt;
            return MemorySource(bytes_).Read(offset, out);
        }

    private:
        Bytes bytes_;
        std::uint64_t claimed_;
        bool failing_;
    };
    const Bytes file = Build(GoodParts());
    PngLayout layout;
    // The first IDAT starts at 55, so 60 bytes end inside its name, while the claimed size still
    // promises the whole file.
    Source shrunk(Bytes(file.begin(), file.begin() + 60), file.size(), false);
    EXPECT_EQ(ReadPngLayout(shrunk, kCap, layout), PngProblem::Truncated);
    EXPECT_TRUE(layout.decoderParts.empty()) << "nothing is kept of a refused file";
    // 64 KB of side chunks first, so that the second read fails.
    std::vector<Part> parts = GoodParts();
    parts[1].data.assign(70000, 'x');
    // The lower-case first letter marks the chunk as ancillary, so being unknown is no reason to
    // refuse it and the check has to go on past it.
    parts[1].name = "zzZz";
    const Bytes big = Build(parts);
    Source failing(big, big.size(), true);
    EXPECT_EQ(ReadPngLayout(failing, kCap, layout), PngProblem::ReadFailed);

    MemorySource source(big);
    // The flag is set before the call and the file is otherwise good, so the only reason to end
    // early is the flag.
    const std::atomic<bool> stop{true};
    EXPECT_EQ(ReadPngLayout(source, kCap, layout, &stop), PngProblem::Stopped);
}

TEST(PngFormat, TheCrcIsTheFormats) {
    // The CRC covers name and data. IEND has no data, so its CRC is the same in every PNG file.
    const std::string text = "IEND";
    EXPECT_EQ(PngCrc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
              0xae426082u);
    const Bytes some = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The second argument is the CRC of the bytes before: the inner call covers the first four,
    // the outer one carries on over the other five.
    EXPECT_EQ(PngCrc32(std::span(some).subspan(4), PngCrc32(std::span(some).first(4))),
              PngCrc32(some))
        << "continued over pieces";
    // Ties the function to the one in the test helpers, which the made-up files depend on.
    EXPECT_EQ(PngCrc32(some), png::Crc(some));
}

TEST(PngFormat, EveryProblemHasAText) {
    // Walks the enumeration by number, so the values between the two ends have to be contiguous. A
    // problem added after InterlacedTooLarge is not visited until the end of this loop is moved.
    for (int p = static_cast<int>(PngProblem::Empty);
         p <= static_cast<int>(PngProblem::InterlacedTooLarge); ++p) {
        EXPECT_FALSE(PngProblemText(static_cast<PngProblem>(p)).empty()) << p;
    }
    EXPECT_TRUE(PngProblemText(PngProblem::None).empty());
}

}  // namespace
}  // namespace glint
