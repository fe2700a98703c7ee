/*
 * Reads a file at given offsets through one handle. The constructor opens it and takes its size
 * once; if either step fails, the handle stays null and every Read returns nullopt.
 */
#include "platform/file_source.h"

#include <algorithm>

namespace glint {

FileSource::FileSource(const std::wstring& path) {
    file_.reset(::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file_) {
        error_ = ::GetLastError();
        return;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file_.get(), &size)) {
        error_ = ::GetLastError();
        file_.reset();
        return;
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::size_t> FileSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (!file_) return std::nullopt;
    if (out.empty()) return 0;
    // The offset goes with each read, so a read never depends on the last.
    OVERLAPPED at{};
    // Offset 0x100000005 splits into Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // One call reads at most 16 MiB, which also keeps the count within a DWORD; a caller wanting
    // more must call again with a later offset.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 24));
    DWORD got = 0;
    if (!::ReadFile(file_.get(), out.data(), wanted, &got, &at)) {
        const DWORD error = ::GetLastError();
        // Starting at or past the end is an empty read, and error_ stays as it was.
        if (error == ERROR_HANDLE_EOF) return 0;
        error_ = error;
        return std::nullopt;
    }
    return got;
}

}  // namespace glint
