#include "pillow.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace e2e {

namespace {

// Wine's own bridges between its drive letters and the Linux file system.
using UnixNameFn = char*(CDECL*)(const wchar_t*);
using DosNameFn = wchar_t*(CDECL*)(const char*);

template <typename Function>
Function WineFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

std::string UnixName(const std::wstring& path) {
    const auto toUnix = WineFunction<UnixNameFn>("wine_get_unix_file_name");
    if (!toUnix) return {};
    char* name = toUnix(path.c_str());
    if (!name) return {};
    std::string unix(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unix;
}

std::wstring DosName(const char* path) {
    const auto toDos = WineFunction<DosNameFn>("wine_get_dos_file_name");
    if (!toDos) return {};
    wchar_t* name = toDos(path);
    if (!name) return {};
    std::wstring dos(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return dos;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string ReadText(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<Pixels> ReadPpm(const std::wstring& path, std::string& problem) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string magic, comment, source, bytesWord, crcWord, crcText;
    std::size_t size = 0;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> comment >> source >> size >> bytesWord >> crcWord >> crcText >> width >>
        height >> maximum;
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
        pixels.data.push_back((std::uint32_t{static_cast<std::uint8_t>(rgb[i])} << 16) |
                              (std::uint32_t{static_cast<std::uint8_t>(rgb[i + 1])} << 8) |
                              static_cast<std::uint8_t>(rgb[i + 2]));
    }
    return pixels;
}

}  // namespace

bool PillowAvailable(std::string& why) {
    const std::string python = GLINT_PILLOW_PYTHON;
    if (python.empty()) {
        why = "the build found no Python with Pillow (apt-get install python3-pil)";
        return false;
    }
    if (!WineFunction<UnixNameFn>("wine_get_unix_file_name")) {
        why = "not under Wine: the build's Python is a Linux program";
        return false;
    }
    if (DosName(python.c_str()).empty()) {
        why = "the build's Python " + python + " is not reachable from Wine";
        return false;
    }
    return true;
}

std::optional<Pixels> DecodeWithPillow(const std::wstring& path, std::string& problem) {
    if (!PillowAvailable(problem)) return std::nullopt;
    const std::wstring out = path + L".pillow.ppm";
    const std::wstring error = out + L".error";
    ::DeleteFileW(out.c_str());
    ::DeleteFileW(error.c_str());
    const std::wstring python = DosName(GLINT_PILLOW_PYTHON);
    std::wstring commandLine = L"\"" + Wide(GLINT_PILLOW_PYTHON) + L"\" \"" +
                               Wide(GLINT_PILLOW_SCRIPT) + L"\" \"" + Wide(UnixName(path)) +
                               L"\" \"" + Wide(UnixName(out)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(python.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
        problem = "Python did not start: " + ErrorText(::GetLastError());
        return std::nullopt;
    }
    // Wine gives no handle to wait on for a Linux program: the script's
    // output, renamed into place when complete, says it is done.
    if (started.hProcess) ::CloseHandle(started.hProcess);
    if (started.hThread) ::CloseHandle(started.hThread);
    auto exists = [](const std::wstring& name) {
        return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    if (!WaitFor([&] { return exists(out) || exists(error); }, 30s)) {
        problem = "Pillow gave no answer within 30 s";
        return std::nullopt;
    }
    std::optional<Pixels> pixels;
    if (exists(error)) {
        problem = "Pillow could not decode it: " + ReadText(error);
    } else {
        pixels = ReadPpm(out, problem);
    }
    ::DeleteFileW(out.c_str());
    ::DeleteFileW(error.c_str());
    return pixels;
}

}  // namespace e2e
