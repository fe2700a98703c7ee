// Keyboard input for the end-to-end tests. Under Wine on X the keys are
// pressed on the X display by tests/e2e/press_keys.py, which scripts/e2e runs
// beside the test program: keys sent with SendInput are unknown to the X
// server, and Wine sets its modifiers to the server's whenever one of its
// windows gets the X focus, so a window activated meanwhile could let go of a
// Ctrl between its press and the key it goes with, and a hotkey would reach
// the window in front as a plain key.
#include "glint_process.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <vector>

namespace e2e {

namespace {

void ToStandardError(const std::string& problem) {
    std::fprintf(stderr, "keys not pressed: %s\n", problem.c_str());
}

void (*gReport)(const std::string&) = ToStandardError;

bool Fail(const std::string& problem) {
    gReport(problem);
    return false;
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// The folder the X display's key presser watches; empty when there is none.
std::wstring KeysFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"GLINT_KEYS_DIR", folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// The X name of the key a virtual key stands for on a US keyboard; empty
// for one the tests do not press.
std::string XKeyName(WORD key) {
    char name[8] = "";
    if (key >= '0' && key <= '9') std::snprintf(name, sizeof name, "%c", key);
    if (key >= 'A' && key <= 'Z') std::snprintf(name, sizeof name, "%c", key - 'A' + 'a');
    if (key >= VK_F1 && key <= VK_F24) std::snprintf(name, sizeof name, "F%d", key - VK_F1 + 1);
    if (name[0]) return name;
    switch (key) {
        case VK_CONTROL: return "Control_L";
        case VK_SHIFT: return "Shift_L";
        case VK_MENU: return "Alt_L";
        case VK_RETURN: return "Return";
        case VK_ESCAPE: return "Escape";
        case VK_SPACE: return "space";
        case VK_TAB: return "Tab";
        case VK_BACK: return "BackSpace";
        case VK_PRIOR: return "Prior";
        case VK_NEXT: return "Next";
        case VK_END: return "End";
        case VK_HOME: return "Home";
        case VK_LEFT: return "Left";
        case VK_UP: return "Up";
        case VK_RIGHT: return "Right";
        case VK_DOWN: return "Down";
        case VK_INSERT: return "Insert";
        case VK_DELETE: return "Delete";
        case VK_PAUSE: return "Pause";
        case VK_SNAPSHOT: return "Print";
        case VK_OEM_1: return "semicolon";
        default: return "";
    }
}

// The keys released since the watch began, as the system takes them from
// the keyboard, before any window or hotkey gets them: a low-level keyboard
// hook of this thread, which WaitFor's message pumping serves.
class KeyWatch {
public:
    KeyWatch() {
        released_.clear();
        hook_ = ::SetWindowsHookExW(WH_KEYBOARD_LL, Seen, ::GetModuleHandleW(nullptr), 0);
    }
    ~KeyWatch() {
        if (hook_) ::UnhookWindowsHookEx(hook_);
    }
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;
    bool watching() const { return hook_ != nullptr; }
    bool SawReleased(const std::vector<WORD>& keys) const {
        for (WORD key : keys) {
            bool seen = false;
            for (WORD released : released_) seen = seen || released == key;
            if (!seen) return false;
        }
        return true;
    }

private:
    // The left and right keys are one to the tests.
    static WORD Either(DWORD key) {
        switch (key) {
            case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
            case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
            case VK_LMENU: case VK_RMENU: return VK_MENU;
            default: return static_cast<WORD>(key);
        }
    }
    static LRESULT CALLBACK Seen(int code, WPARAM message, LPARAM data) {
        if (code == HC_ACTION) {
            const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
            if (key->flags & LLKHF_UP) released_.push_back(Either(key->vkCode));
        }
        return ::CallNextHookEx(nullptr, code, message, data);
    }

    static std::vector<WORD> released_;
    HHOOK hook_ = nullptr;
};

std::vector<WORD> KeyWatch::released_;

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadText(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hands `body` to the X display's presser and waits for its answer: false,
// with the reason reported, when it was not done; `note` is what it said
// when it was.
bool AskPresser(const std::wstring& folder, const std::string& body, const std::string& what,
                std::string& note) {
    static unsigned next = 0;
    const std::wstring stem = folder + L"\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(next++);
    const std::wstring request = stem + L".keys", done = stem + L".done",
                       error = stem + L".error";
    // The presser takes a request only once its last line "end" is there,
    // so it is written in place: one write, no rename to go wrong.
    const std::string text = body + "end\n";
    // A refusal is tried again for a while: one that lasts is told.
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD createError = 0;
    WaitFor([&] {
        file = ::CreateFileW(request.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        createError = ::GetLastError();
        return file != INVALID_HANDLE_VALUE;
    }, 5s);
    if (file == INVALID_HANDLE_VALUE) {
        return Fail(what + " could not be handed to the X display's presser: " +
                    ErrorText(createError));
    }
    DWORD written = 0;
    const bool whole = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written,
                                   nullptr) && written == text.size();
    const DWORD writeError = ::GetLastError();
    ::CloseHandle(file);
    if (!whole) {
        ::DeleteFileW(request.c_str());
        return Fail(what + " could not be written for the X display's presser: " +
                    ErrorText(writeError));
    }
    if (!WaitFor([&] { return Exists(done) || Exists(error); }, 30s)) {
        ::DeleteFileW(request.c_str());
        return Fail("the X display's presser gave no answer within 30 s to " + what);
    }
    const bool pressed = !Exists(error);
    note = ReadText(pressed ? done : error);
    ::DeleteFileW(done.c_str());
    ::DeleteFileW(error.c_str());
    if (!pressed) return Fail("the X display's presser could not do " + what + ": " + note);
    return true;
}

// `inFront` tells whether the window in front had the X keyboard for them.
bool PressOnDisplay(const std::wstring& folder, const std::vector<WORD>& keys, bool& inFront) {
    std::string line;
    for (WORD key : keys) {
        const std::string name = XKeyName(key);
        if (name.empty()) return Fail("no X key is known for the virtual key " + Hex(key));
        line += (line.empty() ? "" : " ") + name;
    }
    const KeyWatch watch;
    if (!watch.watching()) {
        return Fail("the keyboard hook could not be set: " + ErrorText(::GetLastError()));
    }
    // Wine hands a key on to the thread whose window has the X server's
    // keyboard focus, to that thread's focus window: the window in front
    // gets the X focus first, as it does not always follow inside Wine.
    const auto window = reinterpret_cast<std::uintptr_t>(
        ::GetPropW(::GetForegroundWindow(), L"__wine_x11_whole_window"));
    std::string why;
    inFront = false;
    if (!AskPresser(folder, "window " + std::to_string(window) + "\nkeys " + line + "\n",
                    "the keys " + line, why)) {
        return false;
    }
    inFront = why.empty();
    // The X server has them; the system takes them from there in a moment.
    if (!WaitFor([&] { return watch.SawReleased(keys); }, 10s)) {
        return Fail("the X server pressed " + line + ", but within 10 s the system did not "
                    "take all their releases" + (why.empty() ? "" : "; " + why));
    }
    return true;
}

// The grey navigation keys, which a keyboard sends as extended keys; without
// the flag they read as the number pad's.
bool IsExtendedKey(WORD key) {
    switch (key) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_INSERT: case VK_DELETE:
            return true;
        default:
            return false;
    }
}

INPUT KeyInput(WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

bool SendKeys(const std::vector<WORD>& keys, bool& inFront) {
    inFront = true;
    std::vector<INPUT> inputs;
    for (WORD key : keys) inputs.push_back(KeyInput(key, 0));
    for (auto it = keys.end(); it != keys.begin();) inputs.push_back(KeyInput(*--it, KEYEVENTF_KEYUP));
    const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) return Fail("SendInput failed: " + ErrorText(::GetLastError()));
    return true;
}

bool Press(const std::vector<WORD>& keys, bool& inFront) {
    const std::wstring folder = KeysFolder();
    return folder.empty() ? SendKeys(keys, inFront) : PressOnDisplay(folder, keys, inFront);
}

INT_PTR CountOn(HWND window, const wchar_t* property) {
    return reinterpret_cast<INT_PTR>(::GetPropW(window, property));
}

bool IsStandIn(HWND window) {
    wchar_t name[32] = L"";
    return ::GetClassNameW(window, name, 32) && std::wcscmp(name, L"GlintE2EStandIn") == 0;
}

bool LeftButtonDown() { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }
bool RightButtonDown() { return (::GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0; }

// One step of the pointer: the X display's presser does it, or SendInput
// without one; then the system is waited for until it has it.
bool PointerStep(const std::wstring& folder, char step, POINT at) {
    std::string what;
    if (step == 'm') {
        what = "m:" + std::to_string(at.x) + ":" + std::to_string(at.y);
    } else {
        what = std::string(1, step);
    }
    if (folder.empty()) {
        INPUT input = MouseInput(at, step == 'm'   ? MOUSEEVENTF_MOVE
                                     : step == 'd' ? MOUSEEVENTF_LEFTDOWN
                                     : step == 'u' ? MOUSEEVENTF_LEFTUP
                                     : step == 'D' ? MOUSEEVENTF_RIGHTDOWN
                                                   : MOUSEEVENTF_RIGHTUP);
        if (::SendInput(1, &input, sizeof(INPUT)) != 1) {
            return Fail("SendInput failed for the pointer: " + ErrorText(::GetLastError()));
        }
    } else {
        std::string note;
        if (!AskPresser(folder, "pointer " + what + "\n", "the pointer's " + what, note)) return false;
    }
    const bool arrived = WaitFor([&] {
        if (step == 'd') return LeftButtonDown();
        if (step == 'u') return !LeftButtonDown();
        if (step == 'D') return RightButtonDown();
        if (step == 'U') return !RightButtonDown();
        POINT now{};
        return ::GetCursorPos(&now) && now.x == at.x && now.y == at.y;
    }, 10s);
    if (!arrived) return Fail("the system did not take the pointer's " + what + " within 10 s");
    return true;
}

}  // namespace

bool DragWithPointer(POINT from, POINT to) {
    const std::wstring folder = KeysFolder();
    if (!PointerStep(folder, 'm', from) || !PointerStep(folder, 'd', from)) return false;
    // A hand moves the pointer a few pixels at a time.
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const POINT at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        if (!PointerStep(folder, 'm', at)) {
            PointerStep(folder, 'u', at);
            return false;
        }
    }
    return PointerStep(folder, 'u', to);
}

bool ClickWithPointer(POINT at) {
    const std::wstring folder = KeysFolder();
    return PointerStep(folder, 'm', at) && PointerStep(folder, 'd', at) &&
           PointerStep(folder, 'u', at);
}

bool RightClickWithPointer(POINT at) {
    const std::wstring folder = KeysFolder();
    return PointerStep(folder, 'm', at) && PointerStep(folder, 'D', at) &&
           PointerStep(folder, 'U', at);
}

void ReportKeyProblemsWith(void (*report)(const std::string& problem)) {
    gReport = report ? report : ToStandardError;
}

bool PressKeys(std::initializer_list<WORD> keys) {
    bool inFront = false;
    return Press(std::vector<WORD>(keys), inFront);
}

bool PressHotkey(std::initializer_list<WORD> modifiers, WORD key) {
    const HWND front = ::GetForegroundWindow();
    // The player's pointer rests on the game: it moves there, a pixel aside
    // and back, even when it is there already (Wine held keys sent from
    // inside it back while the pointer rested where a window of an ended
    // process lay). A window in front that shows nowhere leaves the pointer
    // where it is. On a busy machine the pointer now and then does not get
    // there within the wait; the keys, pressed on the X display and checked
    // below, do not depend on it.
    RECT rect{};
    POINT middle{};
    if (::GetWindowRect(front, &rect) && MiddleOnScreen(rect, middle) &&
        MovePointerTo(POINT{middle.x + 1, middle.y})) {
        MovePointerTo(middle);
    }
    const INT_PTR downs = CountOn(front, kKeyDownsProperty);
    const INT_PTR ups = CountOn(front, kKeyUpsProperty);
    std::vector<WORD> keys(modifiers);
    keys.push_back(key);
    bool inFront = false;
    if (!Press(keys, inFront)) return false;
    // A stand-in without the X keyboard (Wine unmaps a window off every
    // monitor) is not given the keys, whatever comes of them.
    if (!IsStandIn(front) || modifiers.size() == 0 || !inFront) return true;
    // The stand-in is given the modifiers' releases whatever comes of the
    // key; once it has them, it has had the key too, if it was given it.
    const auto modifierCount = static_cast<INT_PTR>(modifiers.size());
    if (!WaitFor([&] { return CountOn(front, kKeyUpsProperty) >= ups + modifierCount; })) {
        return Fail("the stand-in in front was not given the modifiers' releases: " +
                    std::to_string(CountOn(front, kKeyUpsProperty) - ups) + " of " +
                    std::to_string(modifierCount) + " came");
    }
    if (CountOn(front, kKeyDownsProperty) > downs && CountOn(front, kLastKeyDownProperty) == key) {
        return Fail("the key " + Hex(key) + " reached the stand-in in front: it was not taken "
                    "as the hotkey");
    }
    return true;
}

}  // namespace e2e
