/*
 * Hands a picture file to a decoder in another process through a shared folder and reads back its
 * pixels, or the reason there are none. DecodeWithPillow checks PillowAvailable first, then puts
 * the file in the folder under a stem of its own and polls for an answer with the same stem: a
 * .ppm, which ReadPpm turns into 0x00RRGGBB words, or a .error, whose text becomes the problem.
 * Between calls only a running number is kept.
 */
#include "pillow.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace e2e {

namespace {

std::wstring Folder() {
    wchar_t folder[MAX_PATH] = {};
    // The call returns 0 for an unset variable and, for a value too long for the buffer, the size
    // it would need, so both ends of the range come out as an empty folder.
    const DWORD length = ::GetEnvironmentVariableW(L"GLINT_PILLOW_DIR", folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::string ReadText(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<Pixels> ReadPpm(const std::wstring& path, std::string& problem) {
    std::ifstream in(path.c_str(), std::ios::binary);
    // Between the magic and the width the header carries six more words. They are read to get past
    // them and not compared, but `size` must parse as a number or the stream fails.
    std::string magic, comment, source, bytesWord, crcWord, crcText;
    std::size_t size = 0;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> comment >> source >> size >> bytesWord >> crcWord >> crcText >> width >>
        height >> maximum;
    // Exactly one byte parts the header from the pixels. Skipping white space here would also eat
    // leading pixel bytes such as 0x20.
    in.get();
    if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
        problem = "Pillow's output is not a picture";
        return std::nullopt;
    }
    std::vector<char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (!in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) {
        problem = "Pillow's output ends before its pixels";
        return std::nullopt;
    }
    Pixels pixels{width, height, {}};
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        // Through uint8_t first: where char is signed, 0xff would widen to 0xffffffff and flood
        // the other channels.
        pixels.data.push_back((std::uint32_t{static_cast<std::uint8_t>(rgb[i])} << 16) |
                              (std::uint32_t{static_cast<std::uint8_t>(rgb[i + 1])} << 8) |
                              static_cast<std::uint8_t>(rgb[i + 2]));
    }
    return pixels;
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool PillowAvailable(std::string& why) {
    const std::wstring folder = Folder();
    if (folder.empty()) {
        why =
            "no Pillow beside the tests: scripts/e2e runs it when the machine has Python "
            "with Pillow (apt-get install python3-pil)";
        return false;
    }
    if (!Exists(folder)) {
        why = "Pillow's folder " + Narrow(folder) + " is not there";
        return false;
    }
    return true;
}

std::optional<Pixels> DecodeWithPillow(const std::wstring& path, std::string& problem) {
    if (!PillowAvailable(problem)) return std::nullopt;
    // With the process id, this keeps the stems of successive calls and of test programs running
    // side by side apart.
    static unsigned next = 0;
    const std::wstring stem = Folder() + L"\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(next++);
    const std::wstring part = stem + L".part", in = stem + L".in", out = stem + L".ppm",
                       error = stem + L".error";
    // Handed over whole: Pillow takes only a complete NAME.in.
    if (!::CopyFileW(path.c_str(), part.c_str(), FALSE) || !::MoveFileW(part.c_str(), in.c_str())) {
        // The error is read before the clean-up below, which could replace it.
        problem = "the file could not be handed to Pillow: " + ErrorText(::GetLastError());
        ::DeleteFileW(part.c_str());
        return std::nullopt;
    }
    if (!WaitFor([&] { return Exists(out) || Exists(error); }, 30s)) {
        problem = "Pillow gave no answer within 30 s";
        ::DeleteFileW(in.c_str());
        return std::nullopt;
    }
    std::optional<Pixels> pixels;
    if (Exists(error)) {
        problem = "Pillow could not decode it: " + ReadText(error);
    } else {
        pixels = ReadPpm(out, problem);
    }
    ::DeleteFileW(out.c_str());
    ::DeleteFileW(error.c_str());
    return pixels;
}

}  // namespace e2e
