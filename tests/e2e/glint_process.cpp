#include "glint_process.h"

#include <tlhelp32.h>

#include "platform/dib32.h"

#include <algorithm>

namespace e2e {

namespace {

// What MatchWindow looks for and what it found. A null className or text matches anything; found
// must start as null, since it is written only on a match.
struct FindState {
    DWORD pid;
    const wchar_t* className;
    const wchar_t* text;
    HWND found;
};

std::wstring ClassName(HWND hwnd) {
    wchar_t name[256] = {};
    ::GetClassNameW(hwnd, name, 256);
    return name;
}

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so found is the first
// match, the topmost one in Z order.
BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto* state = reinterpret_cast<FindState*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // The process is checked before anything else: WindowText below sends a message and waits for
    // the answer, so asking windows of other programs could block on one that does not respond. A
    // hidden window counts as not there.
    if (pid != state->pid || !::IsWindowVisible(hwnd)) return TRUE;
    if (state->className && ::lstrcmpiW(ClassName(hwnd).c_str(), state->className) != 0) {
        return TRUE;
    }
    if (state->text && WindowText(hwnd) != state->text) return TRUE;
    state->found = hwnd;
    return FALSE;
}

}  // namespace

// The condition is tested before the deadline, so it runs at least once even with a timeout of
// zero. Between looks the thread sleeps for 5 ms at most, less when a message arrives. Messages
// are dispatched meanwhile, so conditions must allow for window procedures of this thread running
// between two looks.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The condition never holds, so this lasts the whole pause, but messages are still handled, which
// a plain Sleep would not do.
void PaceLikeAPlayer(std::chrono::milliseconds pause) {
    WaitFor([] { return false; }, pause);
}

std::wstring ProgramDirectory() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory = path;
    return directory.substr(0, directory.find_last_of(L"\\/"));
}

TempDirectory::TempDirectory() {
    static unsigned sequence = 0;
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash. The process id keeps parallel runs apart, the
    // sequence number the folders of one run, and the tick count a later run that gets the same
    // process id.
    path_ = std::wstring(temp) + L"glint-e2e-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++sequence) + L"-" + std::to_wstring(::GetTickCount());
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

// RemoveDirectoryW removes an empty folder only, and Files leaves folders out, so a folder nested
// in this one must be gone before this runs.
TempDirectory::~TempDirectory() {
    // DeleteFileW refuses a read-only file, so the attributes are reset first.
    for (const std::wstring& name : Files()) {
        // In the long form, so that a file named like a device (con.bmp) goes too.
        const std::wstring file = L"\\\\?\\" + File(name);
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(file.c_str());
    }
    ::RemoveDirectoryW(path_.c_str());
}

// Names of files only, without their path, sorted so that a comparison does not depend on the
// order the file system lists them in. A folder that cannot be listed gives an empty result.
std::vector<std::wstring> TempDirectory::Files() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((path_ + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

Subfolder::~Subfolder() {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((path_ + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                ::DeleteFileW((path_ + L"\\" + data.cFileName).c_str());
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(path_.c_str());
}

namespace settings {

// The key goes with its values and subkeys. A key that is not there is no problem: the result is
// not looked at.
void Clear() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey); }

// Gives nullopt when the value is missing or is not a REG_SZ string; an empty string that is
// stored comes back as an empty string, so the two can be told apart.
std::optional<std::wstring> Read(const wchar_t* name) {
    DWORD size = 0;
    // The first call only measures. The size is in bytes and counts the terminator.
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, nullptr,
                       &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr,
                       value.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The second call sets size to what it really copied. "PNG" comes back as 8 bytes, so 4
    // characters, and the loop below takes off the terminator to leave 3.
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return value;
}

// The stored size includes the terminator: "Game window" has 11 characters and is written as 24
// bytes.
void Write(const wchar_t* name, const std::wstring& value) {
    WriteRaw(name, REG_SZ, value.c_str(),
             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Stores the bytes exactly as given, with no check that type, size and terminator agree, so that
// tests can also store values the program would not write itself. The key is created when it is
// not there.
void WriteRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) == ERROR_SUCCESS) {
        ::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
        ::RegCloseKey(key);
    }
}

std::vector<std::wstring> Names() {
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return names;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // Goes in as the room in the buffer and comes out as the name's length without the
        // terminator, so it must be set again for each value.
        DWORD length = 256;
        if (::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    ::RegCloseKey(key);
    return names;
}

}  // namespace settings

// Gives "error 5: " and the system's text for 5, or the number alone when the system has no text
// for it. The system allocates the buffer, hence the pointer to a pointer and LocalFree; its texts
// end in a line break, which is cut off.
std::string ErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = "error " + std::to_string(error);
    if (buffer) {
        text += ": " + Narrow(buffer);
        ::LocalFree(buffer);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    }
    return text;
}

namespace {

// Starts a program of the build directory; the reason when it cannot.
bool StartProgram(const std::wstring& name, const std::wstring& arguments,
                  const std::wstring& directory, PROCESS_INFORMATION& info, std::string& problem) {
    // The arguments are appended as they are, so they must begin with a space. An empty directory
    // means the program inherits this process's current one. On success the caller owns
    // info.hProcess; the thread handle is closed here.
    const std::wstring exe = ProgramDirectory() + L"\\" + name;
    // CreateProcessW may write into the command line, so it needs a buffer of its own. The quotes
    // keep a path with spaces together as one argument.
    std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::SetLastError(0xdeadbeef);
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        problem = "CreateProcess of " + Narrow(exe) + " failed: " + ErrorText(::GetLastError());
        return false;
    }
    ::CloseHandle(info.hThread);
    return true;
}

// Termination is not complete when TerminateProcess returns, so the wait follows it. The handle is
// set to null, which makes a second call do nothing.
void EndProcess(HANDLE& process) {
    if (!process) return;
    if (::WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, 5000);
    }
    ::CloseHandle(process);
    process = nullptr;
}

}  // namespace

Glint::Glint(const std::wstring& directory) {
    PROCESS_INFORMATION info{};
    if (!StartProgram(L"Glint.exe", L"", directory, info, startProblem_)) return;
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    WaitForMainWindow();
}

// Takes over a process the caller created, for example one started suspended and resumed by now.
// The handle is closed by the destructor, so the caller must not close it; the thread handle stays
// the caller's.
Glint::Glint(Process started) : process_(started.handle), pid_(started.pid) {
    if (!process_) {
        startProblem_ = "no process was started";
        return;
    }
    WaitForMainWindow();
}

void Glint::WaitForMainWindow() {
    ::WaitForInputIdle(process_, 10000);
    bool painted = false;
    // Waits for a visible window with the main caption and nothing left to paint. A process that
    // has ended stops the wait at once, so found alone does not mean success: painted is needed
    // too.
    const bool found = WaitFor([&] {
        FindState state{pid_, nullptr, kMainCaption, nullptr};
        ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&state));
        main_ = state.found;
        painted = main_ && !::GetUpdateRect(main_, nullptr, FALSE);
        return painted || Exited();
    });
    started_ = found && painted;
    if (!started_) {
        startProblem_ = Exited()   ? "Glint.exe ended before its main window painted"
                        : main_    ? "the main window never finished its first paint"
                                   : "no main window appeared within 10 s";
    }
}

// A program still running is terminated here. A test that wants an orderly end calls Close first.
Glint::~Glint() { EndProcess(process_); }

StandIn::StandIn(const RECT& rect, bool framed) {
    PROCESS_INFORMATION info{};
    std::string problem;
    // The corners become a position and a size: {200, 150, 700, 450} framed gives " 200 150 500
    // 300 framed".
    const std::wstring arguments = L" " + std::to_wstring(rect.left) + L" " +
                                   std::to_wstring(rect.top) + L" " +
                                   std::to_wstring(rect.right - rect.left) + L" " +
                                   std::to_wstring(rect.bottom - rect.top) +
                                   (framed ? L" framed" : L"");
    if (!StartProgram(L"glint_standin.exe", arguments, L"", info, problem)) return;
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    HWND found = nullptr;
    WaitFor([&] {
        FindState state{pid_, nullptr, L"Stand-in", nullptr};
        ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&state));
        found = state.found;
        return found && !::GetUpdateRect(found, nullptr, FALSE);
    });
    window_ = found;
}

// The window is asked to close and gets 5 seconds; EndProcess terminates the process only if it is
// still running after that.
StandIn::~StandIn() {
    if (window_ && process_) {
        ::PostMessageW(window_, WM_CLOSE, 0, 0);
        ::WaitForSingleObject(process_, 5000);
    }
    EndProcess(process_);
}

// Being in the foreground does not prove that the window has the keyboard. GetFocus sees only the
// calling thread's focus, so the focus is read from the state of the window's own thread.
bool StandIn::HasForegroundAndKeyboard() const {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    return ::GetForegroundWindow() == window_ &&
           ::GetGUIThreadInfo(::GetWindowThreadProcessId(window_, nullptr), &gui) &&
           gui.hwndFocus == window_;
}

// Searches descendants at any depth. Since a child counts as visible only when its parents are,
// nothing is found while the main window is hidden.
HWND Glint::Child(const wchar_t* className, const wchar_t* text) const {
    if (!main_) return nullptr;
    FindState state{pid_, className, text, nullptr};
    ::EnumChildWindows(main_, MatchWindow, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

RECT Glint::ClientOnScreen() const {
    // A RECT is mapped as two points, its corners, from client to screen coordinates.
    RECT rect{};
    ::GetClientRect(main_, &rect);
    ::MapWindowPoints(main_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// False for a process that never started, although Exited says true for it.
bool Glint::WaitForExit(std::chrono::milliseconds timeout) {
    return process_ && WaitFor([&] { return Exited(); }, timeout);
}

// STILL_ACTIVE stands both for a program still running and for one that never started.
DWORD Glint::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process_) ::GetExitCodeProcess(process_, &code);
    return code;
}

bool Glint::Close() {
    if (Exited()) return true;
    // Open dialogs go first, as one may follow another. The limit of 30 ends the loop when dialogs
    // keep coming, and WM_CLOSE is posted in any case.
    for (int i = 0; i < 30; ++i) {
        const HWND dialog = FindDialog();
        if (!dialog || !Dismiss(dialog)) break;
    }
    ::PostMessageW(main_, WM_CLOSE, 0, 0);
    return WaitForExit(5s);
}

bool Glint::Exited() const {
    return !process_ || ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

// Counts the direct children that are running now, not those already ended. It gives -1 when there
// is no snapshot, so that a failure is not mistaken for zero.
int Glint::StartedProcesses() const {
    const glint::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID == pid_ && entry.th32ProcessID != pid_) ++count;
    }
    return count;
}

// #32770 is the system's window class for dialogs, message boxes included.
HWND Glint::FindDialog() const {
    FindState state{pid_, L"#32770", nullptr, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

HWND Glint::WaitForDialog(std::chrono::milliseconds timeout) const {
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = FindDialog()) != nullptr; }, timeout);
    return dialog;
}

// Posted, not sent, so that the test does not block while the program acts on the OK. It succeeds
// once the dialog window is destroyed, not when the message is taken.
bool Glint::Dismiss(HWND dialog) {
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return WaitFor([&] { return !::IsWindow(dialog); });
}

// The texts of the dialog's direct Static children, one per line in Z order; button captions are
// left out.
std::wstring Glint::DialogText(HWND dialog) {
    std::wstring text;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::lstrcmpiW(ClassName(child).c_str(), L"Static") == 0) {
            if (!text.empty()) text += L"\n";
            text += WindowText(child);
        }
    }
    return text;
}

bool Glint::Activate() const { return BringToFront(main_); }

namespace {

// What CountWindow gathers: the number of visible windows of one class in a process, and the
// topmost of them.
struct ClassCount {
    DWORD pid;
    const wchar_t* className;
    HWND first;
    int count;
};

BOOL CALLBACK CountWindow(HWND hwnd, LPARAM param) {
    auto* state = reinterpret_cast<ClassCount*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == state->pid && ::IsWindowVisible(hwnd) &&
        ::lstrcmpiW(ClassName(hwnd).c_str(), state->className) == 0) {
        // The count is tested before it goes up, so first is set at the first match only; later
        // matches just add to the count.
        if (!state->count++) state->first = hwnd;
    }
    return TRUE;
}

}  // namespace

// True means that the keys were pressed, not that the command has run; callers wait for its effect
// themselves. #32768 is the system's class for an open menu.
bool Glint::ChooseMenuItem(WORD menuKey, WORD itemKey) const {
    if (!Activate() || !PressKeys({VK_MENU, menuKey})) return false;
    // The item's key once the menu is open, so that it reaches the menu.
    if (!WaitFor([&] { return TopWindow(L"#32768") != nullptr; })) return false;
    return PressKeys({itemKey});
}

HWND Glint::TopWindow(const wchar_t* className) const {
    ClassCount state{pid_, className, nullptr, 0};
    ::EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&state));
    return state.first;
}

int Glint::CountTopWindows(const wchar_t* className) const {
    ClassCount state{pid_, className, nullptr, 0};
    ::EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&state));
    return state.count;
}

// Waits until the window has also finished painting. On a timeout it returns what the last look
// found: null, or a window with painting still to do.
HWND Glint::WaitForTopWindow(const wchar_t* className) const {
    HWND found = nullptr;
    WaitFor([&] {
        found = TopWindow(className);
        return found && !::GetUpdateRect(found, nullptr, FALSE);
    });
    return found;
}

// The system may refuse or delay the change, so success is judged by which window is in front, not
// by what SetForegroundWindow returns.
bool BringToFront(HWND window) {
    ::SetForegroundWindow(window);
    return WaitFor([&] { return ::GetForegroundWindow() == window; }, 5s);
}

INPUT MouseInput(POINT screen, DWORD flags) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the primary screen, whatever its size. Half the
    // width is added for rounding: on a screen 1024 wide, x = 0 gives 512 / 1023 = 0 and x = 1023
    // gives exactly 65535. The product is computed in 64 bits, as it would overflow a LONG from x
    // = 32769 on.
    input.mi.dx = static_cast<LONG>((screen.x * 65535LL + width / 2) / (width - 1));
    input.mi.dy = static_cast<LONG>((screen.y * 65535LL + height / 2) / (height - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return input;
}

// The middle of the part on the primary screen, not of the whole rectangle: {-100, -50, 400, 250}
// is cut to {0, 0, 400, 250} and gives (200, 125). With no part on the screen it returns false and
// leaves middle as it was.
bool MiddleOnScreen(const RECT& rect, POINT& middle) {
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT shown{};
    if (!::IntersectRect(&shown, &rect, &screen)) return false;
    middle = POINT{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    return true;
}

bool MovePointerTo(POINT screen) {
    INPUT move = MouseInput(screen, MOUSEEVENTF_MOVE);
    ::SendInput(1, &move, sizeof(INPUT));
    // Wine sometimes takes the X server's report of the move before, a pixel
    // aside, after this one, and the pointer stays there: the move is sent
    // again while it has not arrived.
    auto sent = std::chrono::steady_clock::now();
    return WaitFor([&] {
        POINT now{};
        if (::GetCursorPos(&now) && now.x == screen.x && now.y == screen.y) return true;
        if (std::chrono::steady_clock::now() - sent >= 250ms) {
            ::SendInput(1, &move, sizeof(INPUT));
            sent = std::chrono::steady_clock::now();
        }
        return false;
    }, 5s);
}

bool ClickAt(POINT screen) {
    // The pointer first, and the press only once the system has it there:
    // a press sent in one batch with the move is sometimes taken by the
    // window the pointer came from, or lost.
    const bool there = MovePointerTo(screen);
    // Both events are sent even when the pointer did not arrive, so a caller must check the result
    // to know where the click went.
    INPUT click[2] = {MouseInput(screen, MOUSEEVENTF_LEFTDOWN), MouseInput(screen, MOUSEEVENTF_LEFTUP)};
    ::SendInput(1, &click[0], sizeof(INPUT));
    ::SendInput(1, &click[1], sizeof(INPUT));
    return there;
}

// Tells whether the program has worked through what was posted to it. The text limit of the prefix
// box serves as the marker, so the box must exist, and its limit is changed for a moment.
bool Glint::Settled() const {
    const HWND box = PrefixBox();
    if (!box) return false;
    // A posted message is handled in the program's own message loop, in that
    // of a message box it shows, or in the one round of pending messages a
    // capture lets run while the window is away. So one marker is not
    // enough: after the first, wait until the window is back on the screen;
    // a second marker posted then is handled only once the capture is over.
    auto roundTrip = [box](LPARAM sent, LPARAM posted) {
        // The sent value takes effect before the posted one is queued, so reading the posted value
        // back proves that the queue was worked through up to it. The second round uses other
        // values, so a marker of the first cannot pass for one of the second.
        DWORD_PTR ignored = 0;
        if (!::SendMessageTimeoutW(box, EM_SETLIMITTEXT, static_cast<WPARAM>(sent), 0,
                                   SMTO_NORMAL, 5000, &ignored)) {
            return false;
        }
        ::PostMessageW(box, EM_SETLIMITTEXT, static_cast<WPARAM>(posted), 0);
        return WaitFor([&] { return ::SendMessageW(box, EM_GETLIMITTEXT, 0, 0) == posted; });
    };
    const bool done =
        roundTrip(0x7ffffff0, 0x7ffffff1) &&
        WaitFor([&] { return ::IsWindowVisible(main_) && !::IsIconic(main_); }) &&
        roundTrip(0x7ffffff2, 0x7ffffff3);
    ::SendMessageW(box, EM_SETLIMITTEXT, 0, 0);  // no limit, as the program has it
    return done;
}

// Each object takes an id of its own, so that several can be held at once and each lets go of its
// own key.
int HeldHotkey::nextId_ = 0x100;

HeldHotkey::HeldHotkey(UINT modifiers, UINT key) : id_(nextId_++) {
    // Fails when the combination is already registered, by the program or by anyone else. Without
    // a window the hotkey belongs to the calling thread, so the object must be destroyed on that
    // same thread.
    held_ = ::RegisterHotKey(nullptr, id_, modifiers, key) != FALSE;
}

HeldHotkey::~HeldHotkey() {
    if (held_) ::UnregisterHotKey(nullptr, id_);
}

bool HotkeyIsTaken(UINT modifiers, UINT key) {
    // The only way to ask is to try to take the key. The probe lets go of it again on return; a
    // key held by this test itself counts as taken too.
    HeldHotkey probe(modifiers, key);
    return !probe.held();
}

std::string Narrow(const std::wstring& text) {
    // The first call measures. The length is passed explicitly, so no terminator is counted and
    // empty text gives an empty string.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          size, nullptr, nullptr);
    return narrow;
}

// Nothing is put in place of a break: "a \\r\\nb" becomes "a b", but "a\\r\\nb" becomes "ab".
std::wstring WithoutLineBreaks(const std::wstring& text) {
    std::wstring joined;
    for (wchar_t c : text) {
        if (c != L'\n' && c != L'\r') joined += c;
    }
    return joined;
}

// Uses messages because GetWindowTextW does not read the text of a control in another process. The
// size passed counts the terminator and the result does not, so the final resize drops it.
std::wstring WindowText(HWND hwnd) {
    const LRESULT length = ::SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = ::SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                          reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

BITMAPINFO TopDown32(int width, int height) { return glint::TopDown32BitInfo(width, height); }

namespace {

// Copies part of a device context into a 32-bit bitmap, which converts from any colour depth. On a
// failure the result has no data, which callers can test for.
Pixels ReadInto32(HDC source, int x, int y, int width, int height) {
    Pixels pixels;
    BITMAPINFO info = TopDown32(width, height);
    void* bits = nullptr;
    glint::unique_hbitmap section(
        ::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    glint::unique_hdc memory(::CreateCompatibleDC(source));
    if (!section || !bits || !memory) return pixels;
    // Declared last so that it is undone first: a bitmap cannot be deleted while it is selected
    // into a device context.
    glint::select_guard selected(memory.get(), section.get());
    if (!::BitBlt(memory.get(), 0, 0, width, height, source, x, y, SRCCOPY)) return pixels;
    ::GdiFlush();
    pixels.width = width;
    pixels.height = height;
    pixels.data.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto* words = static_cast<const std::uint32_t*>(bits);
    // The top byte is not part of the colour and may hold anything after BitBlt, so it is cleared
    // to make equal colours compare equal.
    for (std::size_t i = 0; i < pixels.data.size(); ++i) pixels.data[i] = words[i] & 0xffffff;
    return pixels;
}

}  // namespace

Pixels GrabScreen(const RECT& rect) {
    glint::window_dc screen(nullptr);
    if (!screen) return {};
    return ReadInto32(screen.get(), rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top);
}

// The bitmap stays the caller's. It must not be selected into another device context, as it could
// not be selected here then.
Pixels BitmapPixels(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || ::GetObjectW(bitmap, sizeof info, &info) != sizeof info) return {};
    glint::window_dc screen(nullptr);
    glint::unique_hdc source(::CreateCompatibleDC(screen.get()));
    if (!source) return {};
    glint::select_guard selected(source.get(), bitmap);
    return ReadInto32(source.get(), 0, 0, info.bmWidth, info.bmHeight);
}

void WaitWhileHeld(const std::wstring& path) {
    WaitFor([&] {
        // Sharing for reading only makes the open fail while somebody has the file open for
        // writing. Any other error, such as a missing file, ends the wait and is left for the
        // caller to meet.
        const glint::unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                     nullptr));
        return file || ::GetLastError() != ERROR_SHARING_VIOLATION;
    });
}

// Gives nullopt when the file cannot be loaded as a bitmap. LR_CREATEDIBSECTION keeps the file's
// own colours instead of converting them to the display's format.
std::optional<Pixels> LoadBmpWithSystem(const std::wstring& path) {
    WaitWhileHeld(path);
    glint::unique_hbitmap bitmap(static_cast<HBITMAP>(::LoadImageW(
        nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    if (!bitmap) return std::nullopt;
    return BitmapPixels(bitmap.get());
}

int DisplayDepth() {
    HDC screen = ::GetDC(nullptr);
    // The bits of one pixel are spread over the planes, so both numbers are needed.
    const int bits = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES);
    ::ReleaseDC(nullptr, screen);
    return bits;
}

int DisplayDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

// One window at a time can have the clipboard open, so a refusal is tried again for 2 seconds.
// After true the caller must call CloseClipboard.
bool OpenClipboardPatiently(HWND owner) {
    return WaitFor([&] { return ::OpenClipboard(owner) != FALSE; }, 2s);
}

}  // namespace e2e
