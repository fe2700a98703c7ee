#include "tests/support/made_up_png.h"

#include <algorithm>

namespace glint::made_up_png {

void AppendBe32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t Crc(std::span<const std::uint8_t> nameAndData) {
    std::uint32_t crc = 0xffffffff;
    for (std::uint8_t byte : nameAndData) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

Bytes Signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }

Bytes Chunk(std::string_view name, std::span<const std::uint8_t> data) {
    Bytes out;
    AppendBe32(out, static_cast<std::uint32_t>(data.size()));
    Bytes named(name.begin(), name.end());
    named.insert(named.end(), data.begin(), data.end());
    out.insert(out.end(), named.begin(), named.end());
    AppendBe32(out, Crc(named));
    return out;
}

Bytes HeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                 std::uint8_t colourType, std::uint8_t interlace) {
    Bytes data;
    AppendBe32(data, width);
    AppendBe32(data, height);
    data.insert(data.end(), {bitDepth, colourType, 0, 0, interlace});
    return data;
}

Bytes ZlibStored(std::span<const std::uint8_t> raw) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t count = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + count == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(count));
        out.push_back(static_cast<std::uint8_t>(count >> 8));
        out.push_back(static_cast<std::uint8_t>(~count));
        out.push_back(static_cast<std::uint8_t>(~count >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    AppendBe32(out, (b << 16) | a);
    return out;
}

Bytes RgbRows(std::int32_t width, std::int32_t height, std::span<const std::uint32_t> pixels) {
    Bytes rows;
    for (std::int32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            rows.insert(rows.end(),
                        {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                         static_cast<std::uint8_t>(p)});
        }
    }
    return rows;
}

Bytes IndexRows(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> indices) {
    Bytes rows;
    for (std::int32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        const auto from = indices.begin() + static_cast<std::ptrdiff_t>(y * width);
        rows.insert(rows.end(), from, from + width);
    }
    return rows;
}

Bytes File(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
           std::uint8_t colourType, std::span<const std::uint8_t> rows,
           std::span<const std::uint32_t> palette) {
    Bytes out = Signature();
    const Bytes ihdr = Chunk("IHDR", HeaderData(width, height, bitDepth, colourType));
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    if (!palette.empty()) {
        Bytes colours;
        for (std::uint32_t c : palette) {
            colours.insert(colours.end(),
                           {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                            static_cast<std::uint8_t>(c)});
        }
        const Bytes plte = Chunk("PLTE", colours);
        out.insert(out.end(), plte.begin(), plte.end());
    }
    const Bytes idat = Chunk("IDAT", ZlibStored(rows));
    out.insert(out.end(), idat.begin(), idat.end());
    const Bytes iend = Chunk("IEND", {});
    out.insert(out.end(), iend.begin(), iend.end());
    return out;
}

Bytes RgbFile(std::int32_t width, std::int32_t height, std::span<const std::uint32_t> pixels) {
    const Bytes rows = RgbRows(width, height, pixels);
    return File(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 8, 2, rows);
}

}  // namespace glint::made_up_png
