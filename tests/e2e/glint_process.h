// What the end-to-end tests need to drive the real program: a fresh working
// directory, a clean settings key, the running process and its windows,
// bounded waits, screen pixels and message boxes.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frmMain_design.h"
#include "platform/handles.h"

namespace e2e {

using namespace std::chrono_literals;

inline constexpr const wchar_t* kMainCaption = glint::frmMain_design::kForm.caption;
inline constexpr wchar_t kSettingsKey[] =
    L"Software\\The Bramblegate Screenshot Utility\\Settings";
inline constexpr wchar_t kAppKey[] = L"Software\\The Bramblegate Screenshot Utility";

// Polls `condition` every few milliseconds, pumping this thread's messages so
// the test's own windows stay painted, until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// A pause a test takes on purpose, to pace its input as a player would (key
// presses a moment apart), never to wait for the program: this thread's
// messages are pumped meanwhile, so its own windows stay painted.
void PaceLikeAPlayer(std::chrono::milliseconds pause);

// The directory holding this test program, where Glint.exe is built too.
std::wstring ProgramDirectory();

// A new empty directory under the temporary directory, removed with all its
// files when the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    // Names of the files in the directory, sorted.
    std::vector<std::wstring> Files() const;

private:
    std::wstring path_;
};

// A folder of the test's own, removed with whatever files are left in it.
class Subfolder {
public:
    explicit Subfolder(std::wstring path) : path_(std::move(path)) {}
    ~Subfolder();
    Subfolder(const Subfolder&) = delete;
    Subfolder& operator=(const Subfolder&) = delete;

    bool Create() const { return ::CreateDirectoryW(path_.c_str(), nullptr) != FALSE; }
    const std::wstring& path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// The program's settings, read and written the way the tests need them.
namespace settings {
void Clear();
std::optional<std::wstring> Read(const wchar_t* name);
void Write(const wchar_t* name, const std::wstring& value);
void WriteRaw(const wchar_t* name, DWORD type, const void* data, DWORD size);
// Value names in the order the store enumerates them.
std::vector<std::wstring> Names();
}  // namespace settings

// One run of Glint.exe in a given directory. The destructor ends a process
// that is still running, so a failing test leaves nothing behind.
class Glint {
public:
    explicit Glint(const std::wstring& directory);
    // A Glint.exe started some other way (through its shortcut, say), which
    // this object now owns: it waits for the main window as above.
    struct Process {
        HANDLE handle;
        DWORD pid;
    };
    explicit Glint(Process started);
    ~Glint();
    Glint(const Glint&) = delete;
    Glint& operator=(const Glint&) = delete;

    // Started, and its main window shown and painted.
    bool Started() const { return started_; }
    // Why it did not start: CreateProcess's reason, or the window that did
    // not come or not paint.
    const std::string& StartProblem() const { return startProblem_; }
    HWND main() const { return main_; }
    DWORD pid() const { return pid_; }
    HWND Child(const wchar_t* className, const wchar_t* text = nullptr) const;
    HWND CaptureButton() const { return Child(L"Button", L"Capture"); }
    HWND PrefixBox() const { return Child(L"Edit"); }

    RECT ClientOnScreen() const;
    bool WaitForExit(std::chrono::milliseconds timeout = 10s);
    // Closes the program as a user would: its messages answered, then the
    // main window's close box. True once it has ended. (Ended from outside
    // while it has the keyboard, Wine holds the next program's keys back.)
    bool Close();
    bool Exited() const;
    // How many processes the program started are running now.
    int StartedProcesses() const;
    // The exit code once it has exited (STILL_ACTIVE before).
    DWORD ExitCode() const;
    // A message box or other dialog of this process, if one is shown.
    HWND FindDialog() const;
    // Waits for one; null when none comes.
    HWND WaitForDialog(std::chrono::milliseconds timeout = 10s) const;
    // Presses a message box's OK and waits until it is gone.
    static bool Dismiss(HWND dialog);
    // The dialog's message text (its static controls joined).
    static std::wstring DialogText(HWND dialog);

    // Puts the main window in front and gives it the keyboard.
    bool Activate() const;
    // Activates the main window and chooses a menu item with the keyboard, as
    // Alt+`menuKey`, then `itemKey` (menus are not readable from outside).
    // False when the window did not come in front or the menu did not open.
    bool ChooseMenuItem(WORD menuKey, WORD itemKey) const;
    // A visible top-level window of this process with that window class.
    HWND TopWindow(const wchar_t* className) const;
    // How many visible top-level windows of that class the process shows.
    int CountTopWindows(const wchar_t* className) const;
    // Waits for a visible top-level window of that class, painted; null when
    // none comes.
    HWND WaitForTopWindow(const wchar_t* className) const;
    // Waits until the program has finished what it was doing when called (a
    // capture, say) and is back in its message loop, or showing a message;
    // only then can a check that something did not happen be trusted.
    bool Settled() const;

private:
    void WaitForMainWindow();

    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HWND main_ = nullptr;
    bool started_ = false;
    std::string startProblem_;
};

// Another process: a plain window (not topmost) painting the test pattern
// over the given screen rectangle, from glint_standin.exe. It stands in for
// the game in front, or for any program under the capture rectangle.
// `framed`, the rectangle is the client area of a window with a title bar
// and a sizing frame.
// Properties of the stand-in's window: how many key presses and releases it
// was given, and the last key pressed.
inline constexpr wchar_t kKeyDownsProperty[] = L"KeyDowns";
inline constexpr wchar_t kKeyUpsProperty[] = L"KeyUps";
inline constexpr wchar_t kLastKeyDownProperty[] = L"LastKeyDown";

class StandIn {
public:
    explicit StandIn(const RECT& rect, bool framed = false);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    // Shown and painted.
    bool Ready() const { return window_ != nullptr; }
    HWND window() const { return window_; }
    DWORD pid() const { return pid_; }
    // Foreground, with the keyboard in its own window.
    bool HasForegroundAndKeyboard() const;

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HWND window_ = nullptr;
};

// The colour the test pattern shows at a screen position. Every channel is a
// multiple of 8, so a 16-bit display (5-5-5 or 5-6-5) shows it exactly too.
inline std::uint32_t PatternAt(int x, int y) {
    const auto r = static_cast<std::uint32_t>((x * 8) & 0xf8);
    const auto g = static_cast<std::uint32_t>((y * 8) & 0xf8);
    const auto b = static_cast<std::uint32_t>((((x >> 5) + (y >> 5) * 3) * 8) & 0xf8);
    return (r << 16) | (g << 8) | b;
}

// The system's reason for an error code, for failure messages.
std::string ErrorText(DWORD error);

// A hotkey registered by this test program for its lifetime, as another
// program would hold it.
class HeldHotkey {
public:
    HeldHotkey(UINT modifiers, UINT key);
    ~HeldHotkey();
    HeldHotkey(const HeldHotkey&) = delete;
    HeldHotkey& operator=(const HeldHotkey&) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
    static int nextId_;
    int id_ = 0;
};

// Whether some process holds the hotkey: this one cannot register it.
bool HotkeyIsTaken(UINT modifiers, UINT key);

// Real keyboard input: each key pressed in order, then released in reverse.
// Under scripts/e2e the keys are pressed on the X display (tests/e2e/
// press_keys.py, asked through the folder GLINT_KEYS_DIR names), as a
// keyboard would press them, and this returns once the system has taken them
// all; without that folder (on Windows) they are sent with SendInput. False,
// with the reason reported (ReportKeyProblemsWith), when they were not.
bool PressKeys(std::initializer_list<WORD> keys);
// A hotkey as a player presses it, the pointer resting on the window in
// front: the modifiers and the key pressed, then released in reverse. False,
// with the reason reported, when the keys were not pressed, or (a stand-in
// in front, with the keyboard) the key reached the stand-in itself.
bool PressHotkey(std::initializer_list<WORD> modifiers, WORD key);
// Where the reasons for keys not pressed go; standard error until set.
void ReportKeyProblemsWith(void (*report)(const std::string& problem));
// A real left click at a point of the screen; false when the pointer did not
// get there.
bool ClickAt(POINT screen);
// The left button dragged by the pointer as a hand drags it: to `from`,
// pressed, moved to `to` a few pixels at a time, released. Under
// scripts/e2e on the X display, as the keys are pressed; on Windows with
// SendInput. Each step waits until the system has it; false, with the
// reason reported, when one did not come.
bool DragWithPointer(POINT from, POINT to);
// A left click there by the pointer, the same way.
bool ClickWithPointer(POINT at);
// A right click there by the pointer, the same way.
bool RightClickWithPointer(POINT at);
// SendInput's record of a pointer event at a point of the screen.
INPUT MouseInput(POINT screen, DWORD flags);
// Moves the pointer there; false when it did not get there.
bool MovePointerTo(POINT screen);
// The middle of the part of `rect` on the screen; false when none of it is.
bool MiddleOnScreen(const RECT& rect, POINT& middle);
// Puts any window in front and waits until it is the foreground window.
bool BringToFront(HWND window);

// UTF-8, for test failure messages.
std::string Narrow(const std::wstring& text);
// The text with its line breaks taken out: a message box's text as one line.
std::wstring WithoutLineBreaks(const std::wstring& text);

// The text of a window (WM_GETTEXT, so it works across processes).
std::wstring WindowText(HWND hwnd);

// Waits while a file that is there is held open in a way that refuses a
// reader sharing only reading: just after the rename that gives a capture
// its name, the handle the rename was made through (the save thread's) can
// still be open for a moment under load.
void WaitWhileHeld(const std::wstring& path);

// 32-bit pixels (0x00RRGGBB) of a screen rectangle, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> data;
    std::uint32_t at(int x, int y) const {
        return data[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};
Pixels GrabScreen(const RECT& rect);
// The format of Pixels: 32 bits a pixel, top row first.
BITMAPINFO TopDown32(int width, int height);
// Any bitmap's pixels converted to 32 bits by GDI.
Pixels BitmapPixels(HBITMAP bitmap);
// A .bmp file read by the system's own loader, independent of the program.
std::optional<Pixels> LoadBmpWithSystem(const std::wstring& path);

// Bits per pixel of the display.
int DisplayDepth();
// Pixels per logical inch of the display.
int DisplayDpi();

// Opens the clipboard for `owner`, retrying briefly, since another window may
// hold it for a moment.
bool OpenClipboardPatiently(HWND owner);

}  // namespace e2e
