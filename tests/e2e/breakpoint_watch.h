// Stops a program at the first instruction of chosen system functions, and
// lets the test see each call's arguments while the program waits there.
//
// What a program asks the system for, and when, is often the only thing a
// test can check from outside: a sound asked for (there may be no sound
// device), a folder shown, a short-lived file read just before it goes. The
// watch attaches to the program as a debugger and sets a breakpoint at the
// entry of each function, in its DLL as soon as the program has it loaded
// (also a DLL the program loads later, on first use). At each call the
// program stops, the watch hands the call's arguments to the test's callback
// on the watch's own thread, and the program carries on as before. The
// program itself is not changed in any way.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class BreakpointWatch {
public:
    struct Function {
        const wchar_t* module;  // "winmm.dll"
        const char* name;       // "PlaySoundW"
    };
    // The first arguments of a call, as the calling convention passes them.
    using Arguments = std::array<std::uintptr_t, 6>;
    // Runs on the watch's thread while the calling thread is stopped at the
    // entry of functions[function]: what the arguments point to is as the
    // program left it, and may be read from `process`. An argument the
    // callback changes is changed for the call too, so a test can make a
    // call fail as the system would (a null handle, say), the program
    // itself unchanged.
    using OnCall = std::function<void(HANDLE process, std::size_t function, Arguments&)>;

    // Attaches to the process and waits until every function whose DLL the
    // process has loaded has its breakpoint; the others get theirs when the
    // process loads their DLL.
    BreakpointWatch(DWORD processId, std::vector<Function> functions, OnCall onCall);
    // Takes the breakpoints out and detaches; the process runs on.
    ~BreakpointWatch();
    BreakpointWatch(const BreakpointWatch&) = delete;
    BreakpointWatch& operator=(const BreakpointWatch&) = delete;

    // Attached, with every function found in its DLL here; when not, `problem`
    // says why.
    bool Watching() const;
    std::string problem() const;
    // Whether the function's breakpoint is in place (its DLL is loaded).
    bool Armed(std::size_t function) const;

private:
    struct Target {
        std::wstring module;  // the DLL that holds the function's code
        std::string name;
        std::uintptr_t offset = 0;  // from its DLL's base
        std::uintptr_t address = 0;  // in the process, once armed
        std::uint8_t original = 0;
    };
    void Run(DWORD processId);
    void OnDllLoaded(std::uintptr_t base);
    bool Write(std::uintptr_t address, std::uint8_t byte);
    void OnBreakpoint(DWORD threadId, std::size_t target);
    void OnSingleStep(DWORD threadId);
    void Fail(const std::string& what);

    OnCall onCall_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    HANDLE ready_ = nullptr;

    // Used by the watch's own thread only, but for `armed_`.
    HANDLE process_ = nullptr;
    std::vector<Target> targets_;
    // Threads stepping over a breakpoint's instruction, and which, after
    // which it is set again.
    std::vector<std::pair<DWORD, std::size_t>> stepping_;

    mutable std::mutex mutex_;
    bool watching_ = false;
    std::string problem_;
    std::vector<bool> armed_;
};

// Every call of the watched functions, as a record the test makes of each
// while the program waits at it (`read` runs on the watch's thread; a call
// it makes nothing of is left out).
template <typename Record>
class CallLog {
public:
    using Read = std::function<std::optional<Record>(HANDLE process, std::size_t function,
                                                     const BreakpointWatch::Arguments&)>;
    CallLog(DWORD processId, std::vector<BreakpointWatch::Function> functions, Read read)
        : watch_(processId, std::move(functions),
                 [this, read = std::move(read)](HANDLE process, std::size_t function,
                                                const BreakpointWatch::Arguments& arguments) {
                     std::optional<Record> record = read(process, function, arguments);
                     if (!record) return;
                     std::lock_guard<std::mutex> lock(mutex_);
                     records_.push_back(std::move(*record));
                 }) {}

    const BreakpointWatch& watch() const { return watch_; }
    // The calls so far, in order.
    std::vector<Record> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
    // Last, so it is gone before what its calls write to.
    BreakpointWatch watch_;
};

// Reading from the stopped program, for the callbacks: a zero-terminated wide
// string (empty at null), and `size` bytes (nothing when they cannot be read).
std::wstring RemoteString(HANDLE process, std::uintptr_t address);
std::optional<std::vector<std::uint8_t>> RemoteBytes(HANDLE process, std::uintptr_t address,
                                                     std::size_t size);

// Where a module of another process is loaded (its name as "winmm.dll"); 0
// when the process has no such module.
std::uintptr_t RemoteModuleBase(DWORD processId, const wchar_t* name);

}  // namespace e2e
