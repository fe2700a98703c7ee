// Where a decoder reads a file's bytes from: the file itself, a part at a
// time, or bytes already in memory. Portable: no Win32 here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace glint {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The length when it was opened.
    virtual std::uint64_t Size() const = 0;
    // Copies up to out.size() bytes from `offset` on into `out`: fewer only
    // where the bytes end (none past the end). Nothing when reading failed.
    virtual std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset >= bytes_.size()) return 0;
        const std::size_t count =
            std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
        return count;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace glint
