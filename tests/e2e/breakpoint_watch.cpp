/*
 * Attaches to another process as its debugger, plants int3 on the first byte of chosen functions
 * and passes their arguments to a callback. The constructor resolves functions to a DLL and offset
 * in this process, then starts the thread that runs the debug loop, where DLL loads turn offsets
 * into armed addresses. A hit takes two events: the breakpoint restores the original byte and sets
 * the trap flag, and the single step after it plants the breakpoint again. The mutex guards what
 * other threads may ask for: the watching state, the problem and the armed flags.
 */
#include "breakpoint_watch.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>

namespace e2e {

namespace {

// One byte long, so it never reaches past the first instruction, and one saved byte per target is
// enough to undo it.
constexpr std::uint8_t kBreakpoint = 0xcc;  // int3
// The trap bit of EFLAGS: the processor runs one instruction and then raises a single-step
// exception.
constexpr DWORD kTrapFlag = 0x100;
// The constructor's failure message spells this out as 10 s, so change both together.
constexpr DWORD kReadyWaitMs = 10000;

// True only when the whole value arrived. T may be an array: the two stacked arguments of the
// 64-bit build are read as one 16-byte value.
template <typename T>
bool ReadRemote(HANDLE process, std::uintptr_t address, T& value) {
    SIZE_T read = 0;
    return ::ReadProcessMemory(process, reinterpret_cast<const void*>(address), &value, sizeof value,
                               &read) &&
           read == sizeof value;
}

// The sizes are compared first because this form of std::equal would otherwise read past a shorter
// b. Case is ignored, since a DLL's name may be spelled "WINMM.dll" in one place and "winmm.dll"
// in another.
bool SameName(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

// The name a DLL gives itself in its export directory ("winmm.dll"), read
// from its image in the other process.
std::wstring RemoteExportName(HANDLE process, std::uintptr_t base) {
    IMAGE_DOS_HEADER dos{};
    if (!ReadRemote(process, base, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return {};
    // e_lfanew is the distance from the image base to the NT headers.
    const std::uintptr_t nt = base + static_cast<std::uintptr_t>(dos.e_lfanew);
    DWORD signature = 0;
    IMAGE_FILE_HEADER file{};
    WORD magic = 0;
    // The optional header follows the 4-byte signature and the 20-byte file header, at nt + 24 in
    // both image formats. Its first word tells which format it is.
    const std::uintptr_t optional = nt + sizeof signature + sizeof file;
    if (!ReadRemote(process, nt, signature) || signature != IMAGE_NT_SIGNATURE ||
        !ReadRemote(process, nt + sizeof signature, file) || !ReadRemote(process, optional, magic)) {
        return {};
    }
    IMAGE_DATA_DIRECTORY exports{};
    // The image's own format decides the layout, not this build's: the data directories start 96
    // bytes into the 32-bit header and 112 into the 64-bit one.
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        IMAGE_OPTIONAL_HEADER32 header{};
        if (!ReadRemote(process, optional, header)) return {};
        exports = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        IMAGE_OPTIONAL_HEADER64 header{};
        if (!ReadRemote(process, optional, header)) return {};
        exports = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    }
    IMAGE_EXPORT_DIRECTORY directory{};
    // A zero address means the DLL exports nothing. The empty name returned then matches no
    // target.
    if (!exports.VirtualAddress || !ReadRemote(process, base + exports.VirtualAddress, directory)) {
        return {};
    }
    std::wstring name;
    // Read byte by byte, so that a name near the end of readable memory is still got whole; the
    // limit of 260 ends one with no terminator.
    for (std::uintptr_t at = base + directory.Name; name.size() < 260; ++at) {
        char c = 0;
        if (!ReadRemote(process, at, c) || c == 0) break;
        // Through unsigned char, so a byte above 0x7f is not sign-extended: 0xe9 becomes 0x00e9,
        // not 0xffe9.
        name.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return name;
}

// The file name of the module that holds `address` in this process, and the
// address's offset from that module's base. A function may be forwarded to
// another DLL (kernel32's DeleteFileW is kernelbase's): the breakpoint goes
// where the code is.
bool LocalPlace(const void* address, std::wstring& module, std::uintptr_t& offset) {
    // With the from-address flag the name parameter takes any address inside the module, hence the
    // cast below. The reference count is left alone, so the handle must not be freed.
    HMODULE holder = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &holder)) {
        return false;
    }
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(holder, path, MAX_PATH);
    // A path that does not fit is cut and reported as MAX_PATH long, so that length counts as a
    // failure too.
    if (!length || length >= MAX_PATH) return false;
    const std::wstring full(path, length);
    // With no separator found, npos + 1 wraps to 0 and the whole text is kept.
    module = full.substr(full.find_last_of(L"\\/") + 1);
    // A module handle is its base address: code at 0x10012340 in a module at 0x10000000 gives the
    // offset 0x12340, which holds wherever the DLL is loaded.
    offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(holder);
    return true;
}

#ifdef _WIN64
void SetInstructionPointer(CONTEXT& context, std::uintptr_t at) { context.Rip = at; }
BreakpointWatch::Arguments CallArguments(HANDLE process, const CONTEXT& context) {
    BreakpointWatch::Arguments arguments{context.Rcx, context.Rdx, context.R8, context.R9};
    // Above the return address and the four registers' home space.
    std::uintptr_t stacked[2] = {};
    // At the entry Rsp points at the return address: 8 bytes for it and 4 * 8 of home space make
    // 0x28, so the fifth argument is at Rsp + 0x28 and the sixth at Rsp + 0x30.
    ReadRemote(process, context.Rsp + 0x28, stacked);
    arguments[4] = stacked[0];
    arguments[5] = stacked[1];
    return arguments;
}
// Only the arguments that changed are written back: a slot beyond the
// function's own arguments belongs to its caller.
void SetCallArguments(HANDLE process, CONTEXT& context, const BreakpointWatch::Arguments& was,
                      const BreakpointWatch::Arguments& now) {
    DWORD64* registers[4] = {&context.Rcx, &context.Rdx, &context.R8, &context.R9};
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] == was[i]) continue;
        // A register argument changes only `context` and takes effect when the caller sets the
        // thread's context; a stacked one is written to the process at once.
        if (i < 4) {
            *registers[i] = now[i];
        } else {
            const std::uintptr_t value = now[i];
            SIZE_T written = 0;
            ::WriteProcessMemory(process, reinterpret_cast<void*>(context.Rsp + 0x28 + (i - 4) * 8),
                                 &value, sizeof value, &written);
        }
    }
}
#else
void SetInstructionPointer(CONTEXT& context, std::uintptr_t at) {
    context.Eip = static_cast<DWORD>(at);
}
// Above the return address on the stack.
BreakpointWatch::Arguments CallArguments(HANDLE process, const CONTEXT& context) {
    DWORD stacked[6] = {};
    // The return address takes 4 bytes, so argument i is at Esp + 4 + i * 4: the third, i = 2, at
    // Esp + 12.
    ReadRemote(process, context.Esp + 4, stacked);
    BreakpointWatch::Arguments arguments{};
    std::copy(std::begin(stacked), std::end(stacked), arguments.begin());
    return arguments;
}
// Only the arguments that changed are written back: a slot beyond the
// function's own arguments belongs to its caller.
void SetCallArguments(HANDLE process, CONTEXT& context, const BreakpointWatch::Arguments& was,
                      const BreakpointWatch::Arguments& now) {
    // All arguments are on the stack here, so `context` itself stays as it was.
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] == was[i]) continue;
        const auto value = static_cast<DWORD>(now[i]);
        SIZE_T written = 0;
        ::WriteProcessMemory(process, reinterpret_cast<void*>(context.Esp + 4 + i * 4), &value,
                             sizeof value, &written);
    }
}
#endif

}  // namespace

// A failed read ends the string with what was gathered before it. The length is checked between
// chunks, so a string without a terminator can pass 32768 characters by less than one chunk.
std::wstring RemoteString(HANDLE process, std::uintptr_t address) {
    std::wstring text;
    // A page at a time, so no read runs into memory that is not there.
    while (address && text.size() < 32768) {
        // At 0x12ffa there are 6 bytes left in the page, so 3 characters are read, and the next
        // round starts on the page boundary at 0x13000.
        const std::uintptr_t toPageEnd = 0x1000 - (address & 0xfff);
        wchar_t chunk[0x800];
        // At most 0x1000 / 2 = 0x800 characters, the size of `chunk`. An odd address with one byte
        // left in the page would give 0, so at least one character is asked for.
        const std::size_t count = std::max<std::size_t>(toPageEnd / sizeof(wchar_t), 1);
        SIZE_T read = 0;
        if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(address), chunk,
                                 count * sizeof(wchar_t), &read)) {
            break;
        }
        const std::size_t got = read / sizeof(wchar_t);
        const wchar_t* end = std::find(chunk, chunk + got, L'\0');
        text.append(chunk, static_cast<std::size_t>(end - chunk));
        // A terminator inside the chunk ends the string; without one the whole chunk was text and
        // reading goes on after it.
        if (end != chunk + got || got == 0) break;
        address += got * sizeof(wchar_t);
    }
    return text;
}

std::uintptr_t RemoteModuleBase(DWORD processId, const wchar_t* name) {
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    // A snapshot taken while the process loads a module can fail; try again.
    for (int attempt = 0; attempt < 20 && snapshot == INVALID_HANDLE_VALUE; ++attempt) {
        // The second flag adds the 32-bit modules when a 64-bit build looks at a 32-bit process.
        snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId);
    }
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    std::uintptr_t base = 0;
    MODULEENTRY32W module{};
    // Module32FirstW fails unless the size is filled in beforehand.
    module.dwSize = sizeof module;
    for (BOOL more = ::Module32FirstW(snapshot, &module); more && !base;
         more = ::Module32NextW(snapshot, &module)) {
        if (SameName(module.szModule, name)) base = reinterpret_cast<std::uintptr_t>(module.modBaseAddr);
    }
    ::CloseHandle(snapshot);
    return base;
}

// All or nothing: a null address, a failed read or a short one gives no bytes at all.
std::optional<std::vector<std::uint8_t>> RemoteBytes(HANDLE process, std::uintptr_t address,
                                                     std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    SIZE_T read = 0;
    if (!address || !::ReadProcessMemory(process, reinterpret_cast<const void*>(address),
                                         bytes.data(), size, &read) ||
        read != size) {
        return std::nullopt;
    }
    return bytes;
}

// The event is manual-reset, so it stays set once signalled and the watch's thread may set it
// again when it ends.
BreakpointWatch::BreakpointWatch(DWORD processId, std::vector<Function> functions, OnCall onCall)
    : onCall_(std::move(onCall)), ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // Targets keep the order of `functions`, so an index means the same function in the callback
    // and in Armed. One that cannot be resolved ends the constructor before the thread starts, and
    // nothing is attached.
    for (const Function& function : functions) {
        Target target;
        target.name = function.name;
        // Loaded here too, for the function's place in its DLL, which is the
        // same file in both processes.
        HMODULE local = ::LoadLibraryW(function.module);
        const FARPROC entry = local ? ::GetProcAddress(local, function.name) : nullptr;
        if (!entry || !LocalPlace(reinterpret_cast<const void*>(entry), target.module, target.offset)) {
            Fail("no function " + target.name + " to be found here");
            return;
        }
        targets_.push_back(std::move(target));
    }
    // Sized before the thread starts, because OnDllLoaded writes to it by index.
    armed_.assign(targets_.size(), false);
    // A debugger's events go to the thread that attached, so one thread does
    // it all.
    thread_ = std::thread(&BreakpointWatch::Run, this, processId);
    // The event is also set when attaching fails, so a wait that succeeds does not mean the watch
    // works: Watching tells.
    if (::WaitForSingleObject(ready_, kReadyWaitMs) != WAIT_OBJECT_0) {
        Fail("the watch did not attach within 10 s");
    }
}

// The order matters: the thread uses the members and sets `ready_` as it ends, so it is joined
// before the handle is closed.
BreakpointWatch::~BreakpointWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::CloseHandle(ready_);
}

// Called from the constructor's thread and the watch's own. The first problem is kept, as later
// ones may only follow from it. The mutex is not recursive, so the caller must not hold it.
void BreakpointWatch::Fail(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (problem_.empty()) problem_ = what;
    watching_ = false;
}

bool BreakpointWatch::Watching() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return watching_;
}

std::string BreakpointWatch::problem() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return problem_;
}

bool BreakpointWatch::Armed(std::size_t function) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The size check also covers a constructor that gave up early, which leaves `armed_` empty.
    return function < armed_.size() && armed_[function];
}

// Used both to plant a breakpoint and to take it out. The flush keeps the processor from running
// the old byte out of its instruction cache.
bool BreakpointWatch::Write(std::uintptr_t address, std::uint8_t byte) {
    SIZE_T written = 0;
    void* at = reinterpret_cast<void*>(address);
    const bool ok = ::WriteProcessMemory(process_, at, &byte, 1, &written) && written == 1;
    ::FlushInstructionCache(process_, at, 1);
    return ok;
}

// Called for load events and for the modules looked up after attaching, so the same DLL may come
// by twice.
void BreakpointWatch::OnDllLoaded(std::uintptr_t base) {
    const std::wstring name = RemoteExportName(process_, base);
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        Target& target = targets_[i];
        // Skipping an armed target is essential: on a second pass the byte read as `original`
        // would be the breakpoint itself, and the real one would be lost.
        if (target.address || !SameName(name, target.module)) continue;
        const std::uintptr_t address = base + target.offset;
        if (!ReadRemote(process_, address, target.original) || !Write(address, kBreakpoint)) {
            Fail("the breakpoint at " + target.name + " could not be set");
            continue;
        }
        target.address = address;
        // vector<bool> packs its flags into shared words, so even a write to one element needs the
        // lock against Armed.
        std::lock_guard<std::mutex> lock(mutex_);
        armed_[i] = true;
    }
}

void BreakpointWatch::Run(DWORD processId) {
    // On failure the event is set at once, so the constructor does not sit out its whole wait.
    if (!::DebugActiveProcess(processId)) {
        Fail("DebugActiveProcess failed, error " + std::to_string(::GetLastError()));
        ::SetEvent(ready_);
        return;
    }
    // Ending the tests must never end the program with them.
    ::DebugSetProcessKillOnExit(FALSE);
    process_ = ::OpenProcess(
        PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION,
        FALSE, processId);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A problem already recorded, such as the constructor's wait running out, keeps the watch
        // from counting as working.
        watching_ = process_ != nullptr && problem_.empty();
        if (!process_) problem_ = "the process could not be opened";
    }
    bool attached = false;
    bool exited = false;
    bool disarmed = false;
    while (!exited) {
        // Done here because the process and the targets belong to this thread. The addresses stay
        // set, so a breakpoint hit but not yet reported is still recognised and its thread put
        // back on the restored instruction.
        if (stop_ && !disarmed) {
            for (const Target& target : targets_) {
                if (target.address) Write(target.address, target.original);
            }
            disarmed = true;
        }
        DEBUG_EVENT event{};
        // The 20 ms limit is what lets an idle loop notice `stop_`.
        if (!::WaitForDebugEvent(&event, 20)) {
            // Detach only with no thread halfway over a breakpoint.
            if (disarmed && stepping_.empty()) break;
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                // The debugger is given its own handle to the file with this event, and with each
                // DLL load, and has to close it.
                if (event.u.CreateProcessInfo.hFile) ::CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile) ::CloseHandle(event.u.LoadDll.hFile);
                // Once disarmed, nothing may be armed again, or the breakpoint would remain after
                // detaching.
                if (process_ && !disarmed) {
                    OnDllLoaded(reinterpret_cast<std::uintptr_t>(event.u.LoadDll.lpBaseOfDll));
                }
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                // The event is still continued below before the loop ends.
                exited = true;
                break;
            case EXCEPTION_DEBUG_EVENT: {
                const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
                // For int3 this is the address of the breakpoint itself, although the instruction
                // pointer is already one byte past it.
                const auto at = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
                const auto hit = std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) {
                    // An unarmed target has address 0 and must not match an exception raised at
                    // address 0.
                    return t.address && t.address == at;
                });
                // Steps are matched by thread, so a single-step exception this watch did not ask
                // for still reaches the program.
                const bool stepping =
                    std::any_of(stepping_.begin(), stepping_.end(),
                                [&](const auto& step) { return step.first == event.dwThreadId; });
                if (record.ExceptionCode == EXCEPTION_BREAKPOINT && hit != targets_.end()) {
                    OnBreakpoint(event.dwThreadId, static_cast<std::size_t>(hit - targets_.begin()));
                } else if (record.ExceptionCode == EXCEPTION_SINGLE_STEP && stepping) {
                    OnSingleStep(event.dwThreadId);
                } else if (record.ExceptionCode == EXCEPTION_BREAKPOINT) {
                    // The breakpoint the system raises on attaching comes after
                    // the DLLs loaded so far have been told: any the events
                    // missed are looked up in the module list, then the test
                    // may go on.
                    if (!attached && process_) {
                        // Only the first breakpoint that belongs to no target counts as the one
                        // from attaching; later ones are just continued.
                        attached = true;
                        for (const Target& target : targets_) {
                            if (target.address) continue;
                            if (const std::uintptr_t base =
                                    RemoteModuleBase(processId, target.module.c_str())) {
                                // This arms every target in that DLL at once, and the address
                                // check above then skips the others.
                                OnDllLoaded(base);
                            }
                        }
                        ::SetEvent(ready_);
                    }
                } else {
                    // The program's own exceptions go to its own handlers.
                    status = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            }
            default:
                break;
        }
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    // A process that has exited has nothing left to detach from.
    if (!exited) ::DebugActiveProcessStop(processId);
    if (process_) ::CloseHandle(process_);
    process_ = nullptr;
    ::SetEvent(ready_);
}

// Works on a thread the debug event holds stopped: the callback sees the arguments first, then the
// original byte goes back and the thread is sent over it.
void BreakpointWatch::OnBreakpoint(DWORD threadId, std::size_t index) {
    Target& target = targets_[index];
    HANDLE thread = ::OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId);
    if (!thread) return;
    CONTEXT context{};
    // The control part holds the instruction pointer, stack pointer and flags; the integer part
    // holds the registers that carry arguments in a 64-bit call.
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    if (::GetThreadContext(thread, &context)) {
        // Stopped before the function has done anything.
        if (onCall_) {
            const Arguments was = CallArguments(process_, context);
            Arguments now = was;
            onCall_(process_, index, now);
            SetCallArguments(process_, context, was, now);
        }
        // Run the real first instruction, one step, then set the breakpoint
        // again for the next call.
        Write(target.address, target.original);
        // The int3 has moved the pointer one byte on: a function at 0x12340 stopped with 0x12341,
        // and would resume in the middle of its first instruction.
        SetInstructionPointer(context, target.address);
        // When stopping, the breakpoint is not to come back, so the thread runs on without a step
        // and does not hold up detaching.
        if (!stop_) {
            context.EFlags |= kTrapFlag;
            stepping_.emplace_back(threadId, index);
        }
        ::SetThreadContext(thread, &context);
    }
    ::CloseHandle(thread);
}

void BreakpointWatch::OnSingleStep(DWORD threadId) {
    const auto step = std::find_if(stepping_.begin(), stepping_.end(),
                                   [&](const auto& s) { return s.first == threadId; });
    // Run calls this only for a thread in the list, so `step` is valid. The index is copied first
    // because erasing invalidates the iterator.
    const std::size_t index = step->second;
    stepping_.erase(step);
    HANDLE thread = ::OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId);
    if (thread) {
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        // A trap flag left set would raise another exception after the next instruction, and with
        // the list entry gone it would be passed to the program.
        if (::GetThreadContext(thread, &context) && (context.EFlags & kTrapFlag)) {
            context.EFlags &= ~kTrapFlag;
            ::SetThreadContext(thread, &context);
        }
        ::CloseHandle(thread);
    }
    // After a stop the original bytes must stay: a breakpoint written now could outlive the
    // debugger that handles it.
    if (!stop_) Write(targets_[index].address, kBreakpoint);
}

}  // namespace e2e
