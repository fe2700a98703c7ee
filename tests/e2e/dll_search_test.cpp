// Where the program looks for DLLs: the system folder only, set before it
// loads any, so that a DLL saved beside Glint.exe is never loaded. The
// program is started suspended and watched from its first instruction: the
// first of the loader's functions it calls must be SetDefaultDllDirectories
// with LOAD_LIBRARY_SEARCH_SYSTEM32, and no DLL it or the system's code loads
// for it, through start-up and a capture, may be named in the program's
// folder or the folder it runs in.
//
// Wine resolves a DLL's imports without this setting (a planted DLL that a
// system DLL imports can load there anyway); the watch sees what the program
// asks for, which is the same on Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "breakpoint_watch.h"
#include "glint_process.h"

namespace e2e {
namespace {

const std::vector<BreakpointWatch::Function> kLoaderFunctions = {
    {L"kernel32.dll", "SetDefaultDllDirectories"},
    {L"kernel32.dll", "LoadLibraryW"},
    {L"kernel32.dll", "LoadLibraryExW"},
    {L"kernel32.dll", "LoadLibraryA"},
    {L"kernel32.dll", "LoadLibraryExA"},
};
constexpr std::size_t kSetDefault = 0;

struct LoaderCall {
    std::size_t function;  // in kLoaderFunctions
    std::uintptr_t first;  // its first argument
    std::wstring name;     // the DLL a load names (ANSI names widened)
};

std::optional<LoaderCall> ReadCall(HANDLE process, std::size_t function,
                                   const BreakpointWatch::Arguments& arguments) {
    LoaderCall call{function, arguments[0], {}};
    if (function == 1 || function == 2) {
        call.name = RemoteString(process, arguments[0]);
    } else if (function != kSetDefault) {
        for (std::uintptr_t at = arguments[0]; at && call.name.size() < MAX_PATH; ++at) {
            const auto byte = RemoteBytes(process, at, 1);
            if (!byte || (*byte)[0] == 0) break;
            call.name += static_cast<wchar_t>((*byte)[0]);
        }
    }
    return call;
}

std::string Described(const std::vector<LoaderCall>& calls) {
    std::string text;
    for (const LoaderCall& call : calls) {
        text += std::string(kLoaderFunctions[call.function].name) + "(" + Narrow(call.name) + ") ";
    }
    return text;
}

bool InFolder(const std::wstring& path, const std::wstring& folder) {
    const std::wstring prefix = folder + L"\\";
    return path.size() > prefix.size() &&
           ::CompareStringOrdinal(path.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                  static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

TEST(DllSearchTest, TheProgramsFirstActKeepsTheDllSearchInTheSystemFolder) {
    TempDirectory folder;
    const std::wstring exe = ProgramDirectory() + L"\\Glint.exe";
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    settings::Clear();
    ::SetLastError(0xdeadbeef);
    ASSERT_TRUE(::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                 CREATE_SUSPENDED, nullptr, folder.path().c_str(), &startup, &info))
        << ErrorText(::GetLastError());
    {
        CallLog<LoaderCall> log(info.dwProcessId, kLoaderFunctions, ReadCall);
        // kernel32 may not be loaded yet: its breakpoints are set as it loads,
        // while the program waits for the watch.
        const bool watching = log.watch().Watching();
        ::ResumeThread(info.hThread);
        ::CloseHandle(info.hThread);
        Glint glint(Glint::Process{info.hProcess, info.dwProcessId});
        ASSERT_TRUE(watching) << log.watch().problem();
        ASSERT_TRUE(glint.Started()) << glint.StartProblem();

        // A capture loads what it needs on first use.
        const std::wstring capture = folder.path() + L"\\ZenthaPix0.bmp";
        ::PostMessageW(glint.CaptureButton(), BM_CLICK, 0, 0);
        EXPECT_TRUE(WaitFor([&] {
            return ::GetFileAttributesW(capture.c_str()) != INVALID_FILE_ATTRIBUTES &&
                   ::IsWindowVisible(glint.main()) && !::IsIconic(glint.main());
        })) << "no capture saved with the window back";
        EXPECT_TRUE(glint.Settled());

        const std::vector<LoaderCall> calls = log.Calls();
        ASSERT_FALSE(calls.empty()) << "no call of the loader's functions was seen";
        EXPECT_EQ(calls.front().function, kSetDefault) << "the calls: " << Described(calls);
        EXPECT_EQ(calls.front().first, std::uintptr_t{LOAD_LIBRARY_SEARCH_SYSTEM32});
        for (const LoaderCall& call : calls) {
            EXPECT_FALSE(InFolder(call.name, ProgramDirectory()) ||
                         InFolder(call.name, folder.path()))
                << "a DLL loaded from the program's own folders: " << Narrow(call.name);
        }
        EXPECT_TRUE(glint.Close());
    }
    settings::Clear();
}

}  // namespace
}  // namespace e2e
