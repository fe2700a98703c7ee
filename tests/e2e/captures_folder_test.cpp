// Options, Open Captures Folder: the system's file manager on the folder the
// next capture goes to (the current folder, or the prefix's), with this run's
// last capture selected when it is there; a message for a folder that is not.
//
// The watch stops the program at the shell's two calls to see what it asks
// for, and the file manager the shell starts is looked for on the screen and
// closed again.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, whose types they use.
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "breakpoint_watch.h"
#include "capture_fixture.h"

namespace e2e {
namespace {

struct ShellCall {
    enum Kind { Open, OpenAndSelect } kind = Open;
    std::wstring verb;  // Open
    std::wstring path;  // the folder opened, or the item selected
    std::uintptr_t children = 0;  // OpenAndSelect: items besides the one named
};

// An item list of the other process, copied here, where the shell turns it
// into a path again.
std::wstring RemoteItemPath(HANDLE process, std::uintptr_t list) {
    std::vector<std::uint8_t> bytes;
    for (std::uintptr_t at = list; at && bytes.size() < 65536;) {
        const auto size = RemoteBytes(process, at, sizeof(USHORT));
        if (!size) return {};
        USHORT cb = 0;
        std::memcpy(&cb, size->data(), sizeof cb);
        if (cb == 0) break;
        const auto item = RemoteBytes(process, at, cb);
        if (!item) return {};
        bytes.insert(bytes.end(), item->begin(), item->end());
        at += cb;
    }
    bytes.resize(bytes.size() + sizeof(USHORT), 0);
    wchar_t path[MAX_PATH] = {};
    if (!::SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(bytes.data()), path)) return {};
    return path;
}

// The shell's calls that open a folder: ShellExecuteExW, and
// SHOpenFolderAndSelectItems, whose item list becomes its path here.
class ShellWatch : public CallLog<ShellCall> {
public:
    explicit ShellWatch(DWORD processId)
        : CallLog(processId,
                  {{L"shell32.dll", "ShellExecuteExW"},
                   {L"shell32.dll", "SHOpenFolderAndSelectItems"}},
                  [](HANDLE process, std::size_t function,
                     const BreakpointWatch::Arguments& arguments) -> std::optional<ShellCall> {
                      ShellCall call;
                      if (function == 1) {
                          call.kind = ShellCall::OpenAndSelect;
                          call.path = RemoteItemPath(process, arguments[0]);
                          call.children = arguments[1];
                          return call;
                      }
                      const auto info =
                          RemoteBytes(process, arguments[0], sizeof(SHELLEXECUTEINFOW));
                      if (!info) return std::nullopt;
                      SHELLEXECUTEINFOW execute{};
                      std::memcpy(&execute, info->data(), sizeof execute);
                      call.verb =
                          RemoteString(process, reinterpret_cast<std::uintptr_t>(execute.lpVerb));
                      call.path =
                          RemoteString(process, reinterpret_cast<std::uintptr_t>(execute.lpFile));
                      return call;
                  }) {}
};

bool SamePath(const std::wstring& a, const std::wstring& b) { return ::lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::wstring LastPart(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// The processes the program started, and theirs.
std::vector<DWORD> Descendants(DWORD root) {
    std::vector<std::pair<DWORD, DWORD>> all;  // process, parent
    const glint::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return {};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        all.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
    }
    std::vector<DWORD> found{root};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& [process, parent] : all) {
            if (parent == found[i] && process != root &&
                std::find(found.begin(), found.end(), process) == found.end()) {
                found.push_back(process);
            }
        }
    }
    found.erase(found.begin());
    return found;
}

struct StartedWindows {
    std::vector<DWORD> processes;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    auto* started = reinterpret_cast<StartedWindows*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (::IsWindowVisible(hwnd) &&
        std::find(started->processes.begin(), started->processes.end(), pid) !=
            started->processes.end()) {
        started->windows.push_back(hwnd);
    }
    return TRUE;
}

class CapturesFolderTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        if (HasFailure()) return;
        shell_ = std::make_unique<ShellWatch>(glint_->pid());
        ASSERT_TRUE(shell_->watch().Watching()) << shell_->watch().problem();
    }
    void TearDown() override {
        shell_.reset();
        CloseStarted();
        CaptureTest::TearDown();
    }

    // Options (Alt+O), Open Captures Folder (O).
    bool ChooseOpenFolder() const { return glint_->ChooseMenuItem('O', 'O'); }

    // Chosen, the command asks the shell to open the folder `path`, or to
    // show the file `path` selected in the folder that holds it; the file
    // manager then shows `folder`, and is closed again.
    ::testing::AssertionResult Opens(ShellCall::Kind kind, const std::wstring& path,
                                     const std::wstring& folder) {
        ShellCall call;
        if (!ChooseOpenFolder()) return ::testing::AssertionFailure() << "the menu was not chosen";
        if (auto asked = OneCall(call); !asked) return asked;
        if (call.kind != kind) {
            return ::testing::AssertionFailure()
                   << (call.kind == ShellCall::Open ? "opened" : "selected") << " "
                   << Narrow(call.path);
        }
        if (!SamePath(call.path, path)) {
            return ::testing::AssertionFailure() << "asked for " << Narrow(call.path);
        }
        if (kind == ShellCall::Open && call.verb != L"open") {
            return ::testing::AssertionFailure() << "with the verb " << Narrow(call.verb);
        }
        if (kind == ShellCall::OpenAndSelect && call.children != 0) {
            return ::testing::AssertionFailure() << "the capture is not the item named";
        }
        auto shown = FileManagerShows(folder);
        CloseStarted();
        return shown;
    }

    // The one shell call the command made, once the program has done it.
    ::testing::AssertionResult OneCall(ShellCall& call) {
        const std::size_t before = seen_;
        WaitFor([&] { return shell_->Calls().size() > before; });
        if (!glint_->Settled()) return ::testing::AssertionFailure() << "the program did not settle";
        const auto calls = shell_->Calls();
        // The shell's own calls from inside the program's come after it.
        if (calls.size() <= before) return ::testing::AssertionFailure() << "the shell was not asked";
        seen_ = calls.size();
        call = calls[before];
        return ::testing::AssertionSuccess();
    }

    // A window of a program the command started comes up, with the folder's
    // name as its title: the file manager, open on that folder.
    ::testing::AssertionResult FileManagerShows(const std::wstring& folder) {
        std::vector<std::wstring> titles;
        const bool shown = WaitFor([&] {
            StartedWindows started{Descendants(glint_->pid()), {}};
            ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&started));
            titles.clear();
            for (HWND window : started.windows) titles.push_back(WindowText(window));
            return std::any_of(titles.begin(), titles.end(),
                               [&](const std::wstring& title) { return SamePath(title, LastPart(folder)); });
        }, 20s);
        if (shown) return ::testing::AssertionSuccess();
        std::string seen;
        for (const std::wstring& title : titles) seen.append(" \"").append(Narrow(title)).append("\"");
        seen += "; processes:";
        for (DWORD pid : Descendants(glint_->pid())) seen.append(" ").append(std::to_string(pid));
        return ::testing::AssertionFailure()
               << "no window titled \"" << Narrow(LastPart(folder)) << "\"; started windows:" << seen;
    }

    // Ends the programs the command started: once each shows its window (one
    // ended halfway through its start leaves the shell's next start astray),
    // the windows are asked to close, and what is left is ended.
    void CloseStarted() {
        if (!glint_) return;
        StartedWindows started;
        WaitFor([&] {
            started = {Descendants(glint_->pid()), {}};
            ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&started));
            return std::all_of(started.processes.begin(), started.processes.end(), [&](DWORD pid) {
                return std::any_of(started.windows.begin(), started.windows.end(), [&](HWND w) {
                    DWORD owner = 0;
                    ::GetWindowThreadProcessId(w, &owner);
                    return owner == pid;
                });
            });
        });
        for (HWND window : started.windows) ::PostMessageW(window, WM_CLOSE, 0, 0);
        for (DWORD pid : started.processes) {
            HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
            if (!process) continue;
            if (::WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
            ::CloseHandle(process);
        }
    }

    std::unique_ptr<ShellWatch> shell_;
    std::size_t seen_ = 0;
};

TEST_F(CapturesFolderTest, OpensTheCurrentFolderAndSelectsTheLastCapture) {
    EXPECT_TRUE(Opens(ShellCall::Open, directory_.path(), directory_.path()))
        << "no capture yet: the folder alone";
    EXPECT_EQ(glint_->FindDialog(), nullptr);

    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    EXPECT_TRUE(Opens(ShellCall::OpenAndSelect, directory_.File(L"ZenthaPix0.bmp"),
                      directory_.path()));
}

TEST_F(CapturesFolderTest, ChosenWhileTheLastCaptureIsSavedItSelectsThatCapture) {
    // As PNG, whose file is written a while after the window is back.
    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'P'));
    ASSERT_TRUE(WaitFor([] { return settings::Read(L"SaveFormat") == L"PNG"; }));
    const DWORD sequence = ::GetClipboardSequenceNumber();
    PressCapture();
    ASSERT_TRUE(WaitFor([&] {
        return ::GetClipboardSequenceNumber() != sequence && ::IsWindowVisible(glint_->main()) &&
               !::IsIconic(glint_->main());
    })) << "the capture was not taken";
    EXPECT_TRUE(Opens(ShellCall::OpenAndSelect, directory_.File(L"ZenthaPix0.png"),
                      directory_.path()));
}

TEST_F(CapturesFolderTest, ThePrefixsFolderIsTheOneOpened) {
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    const Subfolder shots(directory_.File(L"Shots"));
    ASSERT_TRUE(shots.Create());
    SetPrefix(L"Shots\\Zen");
    EXPECT_TRUE(Opens(ShellCall::Open, shots.path(), shots.path()))
        << "the last capture lies in another folder";

    PressCapture();
    ASSERT_TRUE(Saved(L"Shots\\Zen1.bmp"));
    EXPECT_TRUE(Opens(ShellCall::OpenAndSelect, shots.File(L"Zen1.bmp"), shots.path()));

    ASSERT_TRUE(::DeleteFileW(shots.File(L"Zen1.bmp").c_str()));
    EXPECT_TRUE(Opens(ShellCall::Open, shots.path(), shots.path()))
        << "deleted since: the folder opens without it";
}

TEST_F(CapturesFolderTest, AFolderThatIsNotThereGivesAMessageAndOpensNothing) {
    struct Case {
        const char* what;
        std::wstring prefix;
        std::wstring says;
    };
    const std::wstring file = directory_.File(L"a file");
    { std::ofstream(file.c_str()) << "not a folder"; }
    const Case cases[] = {
        {"no such folder", directory_.File(L"gone\\Zen"),
         L"\"" + directory_.File(L"gone") + L"\", which does not exist"},
        {"a file", file + L"\\Zen", L"\"" + file + L"\", which is a file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPrefix(c.prefix);
        ASSERT_TRUE(ChooseOpenFolder());
        std::wstring message;
        ASSERT_TRUE(Said(message));
        EXPECT_NE(WithoutLineBreaks(message).find(c.says), std::wstring::npos) << Narrow(message);
        ASSERT_TRUE(glint_->Settled());
        EXPECT_TRUE(shell_->Calls().empty()) << "the shell is not asked";
        EXPECT_TRUE(Descendants(glint_->pid()).empty()) << "nothing is started";
    }
}

}  // namespace
}  // namespace e2e
