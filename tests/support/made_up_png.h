// PNG files made by hand for the tests, the fuzz target's seeds and the
// end-to-end tests: every chunk built here, its CRC by a plain bitwise loop
// and the image data as a zlib stream of stored (uncompressed) blocks, so
// that a test can cut, bend or mis-order any part of a file. It shares no
// code with the program's PNG check (png/png_format), which it tests.
// Portable: no Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace glint::made_up_png {

using Bytes = std::vector<std::uint8_t>;

// The eight-byte signature.
Bytes Signature();
// One chunk: length, the four-letter name, the data, the CRC.
Bytes Chunk(std::string_view name, std::span<const std::uint8_t> data);
// The 13 bytes of an IHDR chunk's data.
Bytes HeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                 std::uint8_t colourType, std::uint8_t interlace = 0);
// `raw` as a zlib stream of stored blocks, with its Adler-32.
Bytes ZlibStored(std::span<const std::uint8_t> raw);

// The filtered rows of an 8-bit RGB picture, filter type 0 (none) before
// each row; `pixels` are 0x00RRGGBB, top row first.
Bytes RgbRows(std::int32_t width, std::int32_t height, std::span<const std::uint32_t> pixels);
// The same for 8-bit indices.
Bytes IndexRows(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> indices);

// A whole file: signature, IHDR, then PLTE (from 0x00RRGGBB `palette`, when
// not empty), then one IDAT holding `rows` as a stored zlib stream, IEND.
Bytes File(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
           std::uint8_t colourType, std::span<const std::uint8_t> rows,
           std::span<const std::uint32_t> palette = {});

// A file of one colour whatever its size, small however large: each row's
// bytes are `rowPattern` repeated (cut where the row ends), the first row
// unfiltered and the others filtered as the row above, all deflated with
// fixed codes as literals and copies. With `idatChunks` > 1 that many IDAT
// chunks come first, all empty but the last. Interlaced, each pass's rows
// are made so, `rowPattern` then being one pixel's bytes.
Bytes UniformFile(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                  std::uint8_t colourType, std::span<const std::uint8_t> rowPattern,
                  std::span<const std::uint32_t> palette = {}, std::size_t idatChunks = 1,
                  bool interlaced = false);

// An 8-bit RGB file of the pixels (0x00RRGGBB, top row first).
Bytes RgbFile(std::int32_t width, std::int32_t height, std::span<const std::uint32_t> pixels);

// The CRC of a chunk's name and data, computed bit by bit.
std::uint32_t Crc(std::span<const std::uint8_t> nameAndData);

// Appends a big-endian 32-bit number.
void AppendBe32(Bytes& out, std::uint32_t value);

}  // namespace glint::made_up_png
