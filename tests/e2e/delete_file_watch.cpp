/*
 * Arms a single breakpoint on DeleteFileW and turns each hit into a Deletion for log_. The handler
 * takes the path from the stopped process's first argument, then reads the file through FileBytes
 * in the test's own process.
 */
#include "delete_file_watch.h"

namespace e2e {

namespace {

std::optional<std::vector<std::uint8_t>> FileBytes(const std::wstring& path) {
    // Sharing read, write and delete lets this open succeed beside handles that others still hold
    // for writing or deletion.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    DWORD read = 0;
    // The size is checked before each read, so a longer file is cut at 1 MiB. An empty file gives
    // an empty vector, not nullopt.
    while (bytes.size() < (1u << 20) && ::ReadFile(file, buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    ::CloseHandle(file);
    return bytes;
}

}  // namespace

DeleteFileWatch::DeleteFileWatch(DWORD processId)
    : log_(processId, {{L"kernel32.dll", "DeleteFileW"}},
           [](HANDLE process, std::size_t, const BreakpointWatch::Arguments& arguments) {
               Deletion deletion;
               deletion.path = RemoteString(process, arguments[0]);
               // The program is stopped before DeleteFileW has done anything,
               // so the file is exactly as the program left it.
               deletion.bytes = FileBytes(deletion.path);
               return std::optional<Deletion>(std::move(deletion));
           }) {}

}  // namespace e2e
