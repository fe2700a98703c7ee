/*
 * Gives the installation tests their footing: it builds the paths of the release's files from
 * environment variables and the version numbers, runs or starts programs, and reads shortcuts,
 * version resources, icons, files and registry values back through Windows calls. The functions
 * share no state; a failure comes back as an empty value, a false or a filled `problem`. The
 * window and resource searches pass a struct or string to an enumeration callback through its last
 * parameter, and the callback returns FALSE to stop or TRUE to go on. A process handed out in
 * Started is an open handle that the caller must close.
 */
#include "release_files.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>

#include "glint_process.h"
#include "platform/handles.h"
#include "version.h"

namespace release {

namespace {

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
    return folder + L"\\" + name;
}

// With GLINT_DIST unset, the path starts with "GLINT_DIST not set" in angle brackets. Windows
// forbids those in file names, so the path cannot match a real file by accident.
std::wstring RequiredEnvironment(const wchar_t* name) {
    const std::wstring value = Environment(name);
    // An empty value gives paths that exist nowhere, so the tests that need
    // it fail saying which file is missing.
    return value.empty() ? L"<" + std::wstring(name) + L" not set>" : value;
}

std::wstring ClassName(HWND hwnd) {
    // Zeroed first, so a window that is already gone gives an empty name, which matches no class
    // asked for.
    wchar_t name[256] = {};
    ::GetClassNameW(hwnd, name, 256);
    return name;
}

// Releases a COM interface when the scope ends.
template <typename T>
struct ComPtr {
    // Filled through its address by calls that hand back an interface with a reference already
    // counted; the destructor gives that one back. Stays null when the call failed.
    T* p = nullptr;
    ~ComPtr() {
        if (p) p->Release();
    }
};

}  // namespace

// Leaves the build number out: 1, 2, 0 and 1 in the version record's order give 1.2.1.
std::wstring VersionText() {
    return std::to_wstring(GLINT_VERSION_MAJOR) + L"." + std::to_wstring(GLINT_VERSION_MINOR) +
           L"." + std::to_wstring(GLINT_VERSION_REVISION);
}

// In the order in which ReadVersionRecord fills fileVersion, so the two vectors can be compared as
// they are.
std::vector<WORD> FileVersionNumbers() {
    return {GLINT_VERSION_MAJOR, GLINT_VERSION_MINOR, GLINT_VERSION_BUILD, GLINT_VERSION_REVISION};
}

std::wstring Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    // A value that fits returns its length without the null; one too long returns the size it
    // needs, which is above MAX_PATH. Unset, empty and too long therefore all come back as an
    // empty string.
    return length && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

std::wstring DistFile(const std::wstring& name) {
    return Joined(RequiredEnvironment(L"GLINT_DIST"), name);
}

std::wstring SetupProgram() {
    return DistFile(L"Glint-" + VersionText() + L"-setup.exe");
}

// For version 1.2.1, Glint.exe becomes Glint-1.2.1\Glint.exe under the folder GLINT_ZIP_DIR names.
std::wstring ZipFile(const std::wstring& name) {
    return Joined(Joined(RequiredEnvironment(L"GLINT_ZIP_DIR"), L"Glint-" + VersionText()), name);
}

std::wstring UserFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // SHGFP_TYPE_CURRENT asks where the folder is now, so a Pictures folder the user has moved is
    // found in its new place.
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

std::wstring DefaultInstallFolder() {
    return UserFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Glint";
}

std::wstring ShortcutPath() {
    return Joined(UserFolder(CSIDL_PROGRAMS), std::wstring(kProductName) + L".lnk");
}

std::wstring CapturesFolder() {
    return UserFolder(CSIDL_MYPICTURES) + L"\\Glint";
}

// Blocks the caller until the whole job is empty or the time is up. The exit code is that of the
// first process, not of those it started.
RunResult RunToEnd(const std::wstring& commandLine, std::chrono::milliseconds timeout) {
    RunResult run;
    // Every process it starts joins the job, so the job's count of active
    // processes says when all of them are done.
    glint::unique_handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        run.problem = "CreateJobObject failed: " + e2e::ErrorText(::GetLastError());
        return run;
    }
    // CreateProcessW may write into the command line it is given, so it gets a copy that can be
    // changed.
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ::SetLastError(0xdeadbeef);
    // Suspended, so that it runs no code before it is in the job. A child started earlier would
    // stay outside the job and not be counted.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &info)) {
        run.problem = "CreateProcess of " + e2e::Narrow(commandLine) +
                      " failed: " + e2e::ErrorText(::GetLastError());
        return run;
    }
    glint::unique_handle process(info.hProcess);
    glint::unique_handle thread(info.hThread);
    ::SetLastError(0xdeadbeef);
    if (!::AssignProcessToJobObject(job.get(), process.get())) {
        // The error text is taken before TerminateProcess can overwrite the last error. The
        // process is still suspended here and would otherwise stay so, as nothing resumes it.
        run.problem = "AssignProcessToJobObject failed: " + e2e::ErrorText(::GetLastError());
        ::TerminateProcess(process.get(), 1);
        return run;
    }
    ::ResumeThread(thread.get());
    // Both conditions count: the first process must have ended, and the job must have no other
    // left. A failed query reads as "not yet", so it leads to the timeout and not to a false
    // success.
    auto allEnded = [&] {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0 &&
               ::QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation,
                                           &accounting, sizeof accounting, nullptr) &&
               accounting.ActiveProcesses == 0;
    };
    run.ended = e2e::WaitFor(allEnded, timeout);
    ::GetExitCodeProcess(process.get(), &run.exitCode);
    // The exit code was read before the job is killed. If the first process was still running, it
    // is 259 (STILL_ACTIVE), not the 1 given to TerminateJobObject; if only a child was left, it
    // is the first process's own code.
    if (!run.ended) {
        run.problem = e2e::Narrow(commandLine) + " had not ended after " +
                      std::to_string(timeout.count()) + " ms";
        ::TerminateJobObject(job.get(), 1);
    }
    return run;
}

namespace {

// What MatchProgramWindow looks for and what it found; `process` stays null until there is a
// match.
struct ProgramSearch {
    const std::wstring* program;
    HANDLE process;
    DWORD pid;
};

// A main window of the program whose process runs `program`.
BOOL CALLBACK MatchProgramWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<ProgramSearch*>(param);
    // The caption is compared first, so that only processes with a likely window are opened.
    if (e2e::WindowText(hwnd) != e2e::kMainCaption) return TRUE;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // The handle goes on to the caller, so it carries the rights for later use as well: waiting
    // for the end, terminating, and reading the image path and exit code.
    HANDLE process = ::OpenProcess(
        SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return TRUE;
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    // `length` goes in as the buffer's size in characters. The full paths are compared without
    // regard to case, but a different spelling of the same file, such as a short 8.3 name, does
    // not match.
    if (::QueryFullProcessImageNameW(process, 0, image, &length) &&
        ::lstrcmpiW(image, search->program->c_str()) == 0) {
        // The handle is left open for the caller of FindRunningProgram. Stopping the enumeration
        // here keeps a second match from overwriting it.
        search->process = process;
        search->pid = pid;
        return FALSE;
    }
    ::CloseHandle(process);
    return TRUE;
}

}  // namespace

Started OpenShortcut(const std::wstring& path, const std::wstring& program) {
    Started started;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The first flag makes the shell hand back the process handle; the second keeps it from
    // showing an error box, which would wait for a click in an unattended run.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    ::SetLastError(0xdeadbeef);
    if (!::ShellExecuteExW(&info)) {
        started.problem = "ShellExecuteEx of " + e2e::Narrow(path) +
                          " failed: " + e2e::ErrorText(::GetLastError());
        return started;
    }
    if (info.hProcess) {
        started.process = info.hProcess;
        started.pid = ::GetProcessId(info.hProcess);
        return started;
    }
    // Wine's shell starts a shortcut's program without handing back its
    // process: find it by its main window.
    return FindRunningProgram(program);
}

Started FindRunningProgram(const std::wstring& program) {
    Started started;
    ProgramSearch search{&program, nullptr, 0};
    // Each try goes through the windows afresh, as the program may still be starting. Once a
    // handle is held the tries end.
    e2e::WaitFor([&] {
        ::EnumWindows(MatchProgramWindow, reinterpret_cast<LPARAM>(&search));
        return search.process != nullptr;
    });
    if (!search.process) started.problem = "no main window of " + e2e::Narrow(program) + " came";
    started.process = search.process;
    started.pid = search.pid;
    return started;
}

Started StartProgram(const std::wstring& exe, const std::wstring& arguments,
                     const std::wstring& directory) {
    Started started;
    // The quotes keep a path with spaces in one piece: C:\A B\x.exe with /S becomes "C:\A B\x.exe"
    // /S. The arguments are added as they are, so any quoting inside them is the caller's.
    std::wstring line = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ::SetLastError(0xdeadbeef);
    // The path is also given as the application name, so Windows does not have to work it out from
    // the command line. Without a directory the program inherits this process's current one.
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        started.problem =
            "CreateProcess of " + e2e::Narrow(exe) + " failed: " + e2e::ErrorText(::GetLastError());
        return started;
    }
    ::CloseHandle(info.hThread);
    started.process = info.hProcess;
    started.pid = info.dwProcessId;
    return started;
}

std::optional<Shortcut> ReadShortcut(const std::wstring& path, std::string& problem) {
    // Fails when the thread already uses COM in another mode. COM still works then, so the code
    // goes on and the result matters only for the CoUninitialize at the end.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<Shortcut> result;
    {
        // The inner block makes both interfaces release their references before CoUninitialize
        // runs; releasing them after it could call into an unloaded library.
        ComPtr<IShellLinkW> link;
        ComPtr<IPersistFile> file;
        HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IShellLinkW, reinterpret_cast<void**>(&link.p));
        if (SUCCEEDED(hr)) {
            // Both interfaces belong to one object: what Load reads through `file`, the getters
            // return through `link`.
            hr = link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p));
        }
        if (SUCCEEDED(hr)) hr = file.p->Load(path.c_str(), STGM_READ);
        if (FAILED(hr)) {
            problem = "the shell could not open " + e2e::Narrow(path) + ": " +
                      e2e::ErrorText(static_cast<DWORD>(hr));
        } else {
            Shortcut shortcut;
            wchar_t text[MAX_PATH] = {};
            // SLGP_RAWPATH gives the target as it is stored, with any environment variables left
            // unexpanded.
            if (SUCCEEDED(link.p->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) {
                shortcut.target = text;
            }
            // Cleared before each getter, so that one that succeeds without writing cannot pass on
            // the text of the field before.
            text[0] = L'\0';
            if (SUCCEEDED(link.p->GetWorkingDirectory(text, MAX_PATH))) {
                shortcut.workingFolder = text;
            }
            text[0] = L'\0';
            if (SUCCEEDED(link.p->GetIconLocation(text, MAX_PATH, &shortcut.iconIndex))) {
                shortcut.iconFile = text;
            }
            text[0] = L'\0';
            if (SUCCEEDED(link.p->GetDescription(text, MAX_PATH))) shortcut.description = text;
            result = shortcut;
        }
    }
    // Every successful CoInitializeEx needs its own CoUninitialize, also when it returned S_FALSE
    // because COM was already running; a failed one must have none.
    if (SUCCEEDED(com)) ::CoUninitialize();
    return result;
}

// Nothing comes back when the file has no readable version resource. When only a part is missing,
// the record is returned with that part empty.
std::optional<VersionRecord> ReadVersionRecord(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (!size) return std::nullopt;
    std::vector<std::uint8_t> data(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
    VersionRecord record;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed &&
        length >= sizeof *fixed) {
        // Each DWORD holds two numbers, the higher word first: 0x00010002 and 0x00000001 give 1,
        // 2, 0, 1.
        record.fileVersion = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                              HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    }
    WORD* translation = nullptr;
    // The list holds pairs of language and code page, and its length is in bytes. One whole pair,
    // 4 bytes, is needed to name the text block; only the first pair is used.
    if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translation), &length) ||
        length < 2 * sizeof(WORD)) {
        return record;
    }
    wchar_t block[64];
    // The pair 0x0409 and 0x04b0 gives \StringFileInfo\040904b0\, 25 characters, so the buffer has
    // room to spare.
    wsprintfW(block, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    // Returns a copy, as the pointer leads into `data`, which ends with this function. A missing
    // text and an empty one look the same.
    auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT chars = 0;
        const std::wstring query = std::wstring(block) + name;
        if (!::VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value),
                              &chars) ||
            !value) {
            return std::wstring();
        }
        return std::wstring(value);
    };
    record.productName = text(L"ProductName");
    record.companyName = text(L"CompanyName");
    record.fileDescription = text(L"FileDescription");
    return record;
}

namespace {

std::vector<std::uint8_t> ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC found = ::FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes = static_cast<const std::uint8_t*>(loaded ? ::LockResource(loaded) : nullptr);
    if (!bytes) return {};
    // Copied, because the bytes belong to the module and IconImages unloads it before it returns.
    return {bytes, bytes + ::SizeofResource(module, found)};
}

// The name may be gone once the callback returns, so it is kept as text. An id such as 101 becomes
// #101, a form FindResourceW accepts. FALSE ends the enumeration at the first group.
BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    auto* first = reinterpret_cast<std::wstring*>(param);
    // Ids come as integer resources; a named group keeps its name.
    *first = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                  : std::wstring(name);
    return FALSE;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> IconImages(const std::wstring& path) {
    std::vector<std::vector<std::uint8_t>> images;
    // Mapped as data only: the resources can be read, and none of the program's code runs.
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return images;
    std::wstring group;
    ::EnumResourceNamesW(module, RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&group));
    const std::vector<std::uint8_t> directory =
        group.empty() ? std::vector<std::uint8_t>()
                      : ResourceBytes(module, group.c_str(), RT_GROUP_ICON);
    // GRPICONDIR: three WORDs, then 14-byte entries whose last WORD is the
    // RT_ICON id.
    if (directory.size() >= 6) {
        // The third WORD, low byte first: bytes 4 and 0 mean four images.
        const std::size_t count = directory[4] | (directory[5] << 8);
        // The directory's real size limits the loop as well as its count: 34 bytes are 6 + 2 * 14,
        // so no more than two entries are read whatever the count says.
        for (std::size_t i = 0; i < count && 6 + (i + 1) * 14 <= directory.size(); ++i) {
            // For the second entry (i = 1) this is 6 + 14 + 12 = 32, so the id is in bytes 32 and
            // 33, the entry's last two.
            const std::size_t at = 6 + i * 14 + 12;
            const WORD id = static_cast<WORD>(directory[at] | (directory[at + 1] << 8));
            // An image that cannot be found is added as an empty vector, so the others keep their
            // places.
            images.push_back(ResourceBytes(module, MAKEINTRESOURCEW(id), RT_ICON));
        }
    }
    ::FreeLibrary(module);
    return images;
}

std::vector<std::uint8_t> FileBytes(const std::wstring& path) {
    glint::unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    // Files over 64 MiB are turned down, which also keeps the size within the DWORD that ReadFile
    // takes. They give the same empty result as a missing or an empty file.
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20)) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file needs no read. A read that comes up short counts as a failure, so part of a
    // file is not returned as the whole.
    if (!bytes.empty() &&
        (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size())) {
        return {};
    }
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    glint::unique_hfile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    DWORD written = 0;
    return file &&
           ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) &&
           written == bytes.size();
}

// True for folders as well as files.
bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    glint::unique_hfind find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    // A folder that does not exist gives the same empty list as one without entries.
    if (!find) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(find.get(), &data));
    // The file system decides the order in which names come, so they are sorted. The comparison
    // goes by character code, capitals before small letters, and a list to compare with must be in
    // that order too.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> FileIdentity(const std::wstring& path) {
    // Asking only for attributes and sharing everything lets this open a file that is in use, such
    // as the program while it runs.
    glint::unique_hfile file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    // Widened before the shift, as a 32-bit value cannot be shifted by 32: high 1 and low 2 give
    // 0x100000002. The index is unique within one volume, so only compare files on the same one.
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

void RemoveTree(const std::wstring& folder) {
    if (folder.size() < 4) return;  // never a drive's root
    // The names are all collected, and the search closed, before the first deletion.
    for (const std::wstring& name : FolderEntries(folder)) {
        const std::wstring path = Joined(folder, name);
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        // Folders are emptied first, because RemoveDirectoryW only removes empty ones. Files lose
        // their attributes first, because DeleteFileW refuses a read-only file. Failures are not
        // reported; Exists tells whether anything is left.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            RemoveTree(path);
        } else {
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(path.c_str());
        }
    }
    ::RemoveDirectoryW(folder.c_str());
}

std::optional<std::wstring> RegText(const wchar_t* key, const wchar_t* name) {
    DWORD size = 0;
    // This first call has no buffer and only asks for the size, in bytes with the null. A missing
    // value, or one of another type such as a number, ends here.
    if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // "abc" takes 8 bytes, so 4 characters are set aside. Should the value grow before the second
    // call, that call fails and nothing is returned.
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Cut to what was really written, then rid of its nulls: a std::wstring counts them, and "abc"
    // with one at its end would not equal L"abc".
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return value;
}

// No value and a stored 0 stay distinct: the first is nullopt, the second 0.
std::optional<DWORD> RegNumber(const wchar_t* key, const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

bool RegKeyExists(const wchar_t* key) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(opened);
    return true;
}

namespace {

// Points at the caller's text, which is fine because the enumeration is over before FindDescendant
// returns.
struct WindowSearch {
    const std::wstring* text;
    HWND found;
};

struct TopSearch {
    DWORD pid;
    const wchar_t* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<TopSearch*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // Windows ignores case in class names, so the comparison does too.
    if (pid == search->pid && ::IsWindowVisible(hwnd) &&
        ::lstrcmpiW(ClassName(hwnd).c_str(), search->className) == 0) {
        search->found.push_back(hwnd);
    }
    return TRUE;
}

BOOL CALLBACK MatchText(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    // The whole text must match, with the & that marks a button's access key, as in "&Next >".
    // Hidden controls are passed over. EnumChildWindows also visits children of children, so
    // controls on a page inside the wizard are reached.
    if (!::IsWindowVisible(hwnd) || e2e::WindowText(hwnd) != *search->text) return TRUE;
    search->found = hwnd;
    return FALSE;
}

BOOL CALLBACK CollectStatic(HWND hwnd, LPARAM param) {
    auto* text = reinterpret_cast<std::wstring*>(param);
    if (::lstrcmpiW(ClassName(hwnd).c_str(), L"Static") == 0) {
        // Texts "A" and "B" become two lines. A first control without text, such as an icon, adds
        // no empty line, so a message can be matched from its beginning.
        if (!text->empty()) *text += L"\n";
        *text += e2e::WindowText(hwnd);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> TopWindows(DWORD pid, const wchar_t* className) {
    TopSearch search{pid, className, {}};
    ::EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindDescendant(HWND parent, const std::wstring& text) {
    WindowSearch search{&text, nullptr};
    ::EnumChildWindows(parent, MatchText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring StaticTexts(HWND dialog) {
    std::wstring text;
    ::EnumChildWindows(dialog, CollectStatic, reinterpret_cast<LPARAM>(&text));
    return text;
}

}  // namespace release
