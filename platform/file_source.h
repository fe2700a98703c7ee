// A file read a part at a time, for a decoder (ByteSource), shared with
// every other reader and writer.
#pragma once

#include <windows.h>

#include <string>

#include "platform/byte_source.h"
#include "platform/handles.h"

namespace glint {

class FileSource final : public ByteSource {
public:
    // Opens `path` for reading; Error() says whether that worked.
    explicit FileSource(const std::wstring& path);
    // The system error code of opening or of the last read that failed; 0
    // while all went well.
    unsigned long Error() const { return error_; }
    std::uint64_t Size() const override { return size_; }
    std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    unique_hfile file_;
    std::uint64_t size_ = 0;
    unsigned long error_ = 0;
};

}  // namespace glint
