// The website command: opens the product's web page in the program that
// Windows associates with .html documents. The shell is asked through a probe
// file which program that is, and the program is started with the address.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <optional>
#include <vector>

#include "info/website_command.h"

#include "info/website_address.h"
#include "info/website_probe.h"
#include "platform/file_io.h"
#include "platform/handles.h"
#include "platform/message_box.h"
#include "platform/system_library.h"

namespace glint {

namespace {

// shell32.dll is loaded the first time the command runs, not with the
// program: start-up does not pay for it.
struct Shell {
    using FindExecutableFn = HINSTANCE(WINAPI*)(LPCWSTR, LPCWSTR, LPWSTR);
    using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    FindExecutableFn findExecutable = nullptr;
    ShellExecuteFn shellExecute = nullptr;
};

const Shell& ShellFunctions() {
    static const Shell shell = [] {
        HMODULE module = LoadSystemLibrary(L"shell32.dll");
        return Shell{SystemFunction<Shell::FindExecutableFn>(module, "FindExecutableW"),
                     SystemFunction<Shell::ShellExecuteFn>(module, "ShellExecuteW")};
    }();
    return shell;
}

// Tries at a free probe name before giving up; each name taken by someone
// else costs one try.
constexpr std::uint32_t kProbeAttempts = 100;

// The probe file, from its creation until this owner goes, whichever way the
// command ends. It only ever deletes the file it created itself.
class ProbeFile {
public:
    ProbeFile() = default;
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;
    ~ProbeFile() {
        if (!path_.empty()) ::DeleteFileW(path_.c_str());
    }

    // Creates the probe in `folder` (ending in a backslash) under a name no
    // file has yet and writes its record. Returns the system error code.
    unsigned long Create(const std::wstring& folder) {
        // Start from the clock, so a second copy of the program, or a name left
        // behind by an earlier run, rarely costs a try.
        const auto seed = static_cast<std::uint32_t>(::GetTickCount());
        NewFile created = CreateNewFile(
            kProbeAttempts,
            [&](std::uint32_t attempt) {
                return folder + ProbeFileName(::GetCurrentProcessId(), seed + attempt);
            },
            FILE_SHARE_READ, FILE_ATTRIBUTE_TEMPORARY);
        if (created.error) return created.error;
        path_ = created.path;
        unique_hfile& file = created.file;
        DWORD written = 0;
        if (!::WriteFile(file.get(), kProbeContent.data(), static_cast<DWORD>(kProbeContent.size()),
                         &written, nullptr)) {
            return ::GetLastError();
        }
        if (written != kProbeContent.size()) return ERROR_DISK_FULL;
        file.reset();
        return ERROR_SUCCESS;
    }

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// The user's folder for temporary files, ending in a backslash.
std::wstring TemporaryFolder(unsigned long& error) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            error = ::GetLastError();
            return {};
        }
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

struct Failure {
    WebsiteProblem problem;
    std::wstring detail;
    unsigned long error = 0;
};

// Everything up to and including the launch; the probe is gone when this
// returns, so a message shown afterwards, for however long, leaves no file.
std::optional<Failure> OpenWebsite(HWND owner) {
    unsigned long error = 0;
    const std::wstring folder = TemporaryFolder(error);
    if (folder.empty()) return Failure{WebsiteProblem::ProbeNotWritten, folder, error};
    ProbeFile probe;
    error = probe.Create(folder);
    if (error) return Failure{WebsiteProblem::ProbeNotWritten, folder, error};

    // Zero-filled, so whatever the lookup leaves ends at a zero; MAX_PATH is
    // what the call may write, its terminating zero included.
    std::vector<wchar_t> result(MAX_PATH, L'\0');
    const Shell& shell = ShellFunctions();
    if (!shell.findExecutable || !shell.shellExecute) {
        return Failure{WebsiteProblem::LookupFailed, {}, ERROR_MOD_NOT_FOUND};
    }
    const auto found = reinterpret_cast<INT_PTR>(
        shell.findExecutable(probe.path().c_str(), nullptr, result.data()));
    if (found <= 32) {
        if (found == SE_ERR_NOASSOC) return Failure{WebsiteProblem::NoProgram, {}, 0};
        return Failure{WebsiteProblem::LookupFailed, {}, ShellResultError(found)};
    }
    const std::wstring program =
        ProgramPathFromLookup(std::wstring_view(result.data(), result.size()));
    // An empty name is no program; the shell could take it for the current folder.
    if (program.empty()) return Failure{WebsiteProblem::NoProgram, {}, 0};

    const std::wstring address(kWebsiteAddress);
    // The path is the file argument, which the shell takes as one name, spaces
    // and all.
    const auto launched = reinterpret_cast<INT_PTR>(shell.shellExecute(
        owner, L"open", program.c_str(), address.c_str(), nullptr, SW_SHOWNORMAL));
    if (launched <= 32) {
        return Failure{WebsiteProblem::LaunchFailed, program, ShellResultError(launched)};
    }
    return std::nullopt;
}

}  // namespace

void RunWebsiteCommand(HWND owner) {
    const std::optional<Failure> failure = OpenWebsite(owner);
    if (!failure) return;
    const std::wstring reason = failure->error ? SystemErrorText(failure->error) : std::wstring();
    ShowError(owner, WebsiteProblemText(failure->problem, failure->detail, reason, kWebsiteAddress),
              0);
}

}  // namespace glint
