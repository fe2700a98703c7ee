#include "delete_file_watch.h"

#include <tlhelp32.h>

#include <algorithm>

namespace e2e {

namespace {

constexpr std::uint8_t kBreakpoint = 0xcc;  // int3
constexpr DWORD kTrapFlag = 0x100;
constexpr DWORD kReadyWaitMs = 10000;

// Base address of a module in another process.
std::uintptr_t RemoteModuleBase(DWORD processId, const wchar_t* name) {
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    // A snapshot taken while the process loads a module can fail; try again.
    for (int attempt = 0; attempt < 20 && snapshot == INVALID_HANDLE_VALUE; ++attempt) {
        snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId);
    }
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    std::uintptr_t base = 0;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL more = ::Module32FirstW(snapshot, &module); more && !base;
         more = ::Module32NextW(snapshot, &module)) {
        if (::lstrcmpiW(module.szModule, name) == 0) {
            base = reinterpret_cast<std::uintptr_t>(module.modBaseAddr);
        }
    }
    ::CloseHandle(snapshot);
    return base;
}

// Where DeleteFileW begins in the other process: the system DLL that holds it
// is the same file there as here, so the function sits at the same offset
// from the module's base.
std::uintptr_t RemoteDeleteFileW(DWORD processId) {
    for (const wchar_t* name : {L"kernelbase.dll", L"kernel32.dll"}) {
        const HMODULE local = ::GetModuleHandleW(name);
        const FARPROC function = local ? ::GetProcAddress(local, "DeleteFileW") : nullptr;
        if (!function) continue;
        const std::uintptr_t base = RemoteModuleBase(processId, name);
        if (!base) return 0;
        return base + (reinterpret_cast<std::uintptr_t>(function) -
                       reinterpret_cast<std::uintptr_t>(local));
    }
    return 0;
}

// A zero-terminated wide string in another process, read a page at a time so
// no read runs into memory that is not there.
std::wstring RemoteString(HANDLE process, std::uintptr_t address) {
    std::wstring text;
    while (address && text.size() < 32768) {
        const std::uintptr_t toPageEnd = 0x1000 - (address & 0xfff);
        wchar_t chunk[0x800];
        const std::size_t count = std::max<std::size_t>(toPageEnd / sizeof(wchar_t), 1);
        SIZE_T read = 0;
        if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(address), chunk,
                                 count * sizeof(wchar_t), &read)) {
            break;
        }
        const std::size_t got = read / sizeof(wchar_t);
        const wchar_t* end = std::find(chunk, chunk + got, L'\0');
        text.append(chunk, static_cast<std::size_t>(end - chunk));
        if (end != chunk + got || got == 0) break;
        address += got * sizeof(wchar_t);
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> FileBytes(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    DWORD read = 0;
    while (bytes.size() < (1u << 20) && ::ReadFile(file, buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    ::CloseHandle(file);
    return bytes;
}

// The instruction pointer, and the first argument of a thread stopped at a
// function's first instruction.
#ifdef _WIN64
void SetInstructionPointer(CONTEXT& context, std::uintptr_t at) {
    context.Rip = at;
}
std::uintptr_t FirstArgument(HANDLE, const CONTEXT& context) {
    return context.Rcx;
}
#else
void SetInstructionPointer(CONTEXT& context, std::uintptr_t at) {
    context.Eip = static_cast<DWORD>(at);
}
// Above the return address on the stack.
std::uintptr_t FirstArgument(HANDLE process, const CONTEXT& context) {
    DWORD argument = 0;
    ::ReadProcessMemory(process, reinterpret_cast<const void*>(context.Esp + 4), &argument,
                        sizeof argument, nullptr);
    return argument;
}
#endif

}  // namespace

DeleteFileWatch::DeleteFileWatch(DWORD processId)
    : ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // A debugger's events go to the thread that attached, so one thread does
    // it all.
    thread_ = std::thread(&DeleteFileWatch::Run, this, processId);
    if (::WaitForSingleObject(ready_, kReadyWaitMs) != WAIT_OBJECT_0) {
        std::lock_guard<std::mutex> lock(mutex_);
        problem_ = "the watch did not attach within 10 s";
    }
}

DeleteFileWatch::~DeleteFileWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::CloseHandle(ready_);
}

bool DeleteFileWatch::Watching() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return watching_;
}

std::string DeleteFileWatch::problem() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return problem_;
}

std::vector<DeleteFileWatch::Deletion> DeleteFileWatch::Deletions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deletions_;
}

bool DeleteFileWatch::Arm(bool armed) {
    const std::uint8_t byte = armed ? kBreakpoint : original_;
    SIZE_T written = 0;
    void* at = reinterpret_cast<void*>(target_);
    const bool ok = ::WriteProcessMemory(process_, at, &byte, 1, &written) && written == 1;
    ::FlushInstructionCache(process_, at, 1);
    return ok;
}

void DeleteFileWatch::Run(DWORD processId) {
    const auto fail = [&](const char* what) {
        std::lock_guard<std::mutex> lock(mutex_);
        problem_ = std::string(what) + ", error " + std::to_string(::GetLastError());
    };
    if (!::DebugActiveProcess(processId)) {
        fail("DebugActiveProcess failed");
        ::SetEvent(ready_);
        return;
    }
    // Ending the tests must never end the program with them.
    ::DebugSetProcessKillOnExit(FALSE);
    process_ = ::OpenProcess(
        PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION,
        FALSE, processId);
    target_ = process_ ? RemoteDeleteFileW(processId) : 0;
    if (!target_) {
        fail("DeleteFileW was not found in the process");
    } else if (!::ReadProcessMemory(process_, reinterpret_cast<const void*>(target_), &original_, 1,
                                    nullptr) ||
               !Arm(true)) {
        fail("the breakpoint could not be set");
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        watching_ = true;
    }
    ::SetEvent(ready_);

    bool exited = false;
    bool disarmed = !Watching();
    while (!exited) {
        if (stop_ && !disarmed) {
            Arm(false);
            disarmed = true;
        }
        DEBUG_EVENT event{};
        if (!::WaitForDebugEvent(&event, 20)) {
            // Detach only with no thread halfway over the breakpoint.
            if (disarmed && stepping_.empty()) break;
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                if (event.u.CreateProcessInfo.hFile) ::CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile) ::CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                exited = true;
                break;
            case EXCEPTION_DEBUG_EVENT: {
                const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
                const auto at = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
                const bool stepping = std::find(stepping_.begin(), stepping_.end(),
                                                event.dwThreadId) != stepping_.end();
                if (record.ExceptionCode == EXCEPTION_BREAKPOINT && target_ && at == target_) {
                    OnBreakpoint(event.dwThreadId);
                } else if (record.ExceptionCode == EXCEPTION_SINGLE_STEP && stepping) {
                    OnSingleStep(event.dwThreadId);
                } else if (record.ExceptionCode != EXCEPTION_BREAKPOINT) {
                    // The program's own exceptions go to its own handlers. The
                    // breakpoint the system raises on attaching is passed over.
                    status = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            }
            default:
                break;
        }
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    if (!exited) ::DebugActiveProcessStop(processId);
    if (process_) ::CloseHandle(process_);
    process_ = nullptr;
}

void DeleteFileWatch::OnBreakpoint(DWORD threadId) {
    HANDLE thread = ::OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId);
    if (!thread) return;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    if (::GetThreadContext(thread, &context)) {
        Deletion deletion;
        deletion.path = RemoteString(process_, FirstArgument(process_, context));
        // The program is stopped before DeleteFileW has done anything, so the
        // file is exactly as the program left it.
        deletion.bytes = FileBytes(deletion.path);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            deletions_.push_back(std::move(deletion));
        }
        // Run the real first instruction, one step, then set the breakpoint
        // again for the next call.
        Arm(false);
        SetInstructionPointer(context, target_);
        if (!stop_) {
            context.EFlags |= kTrapFlag;
            stepping_.push_back(threadId);
        }
        ::SetThreadContext(thread, &context);
    }
    ::CloseHandle(thread);
}

void DeleteFileWatch::OnSingleStep(DWORD threadId) {
    stepping_.erase(std::remove(stepping_.begin(), stepping_.end(), threadId), stepping_.end());
    HANDLE thread = ::OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId);
    if (thread) {
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        if (::GetThreadContext(thread, &context) && (context.EFlags & kTrapFlag)) {
            context.EFlags &= ~kTrapFlag;
            ::SetThreadContext(thread, &context);
        }
        ::CloseHandle(thread);
    }
    if (!stop_) Arm(true);
}

}  // namespace e2e
