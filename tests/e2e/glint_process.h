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

namespace e2e {

using namespace std::chrono_literals;

inline constexpr const wchar_t* kMainCaption = glint::frmMain_design::kForm.caption;
inline constexpr wchar_t kSettingsKey[] =
    L"Software\\The Bramblegate Screenshot Utility\\Settings";
inline constexpr wchar_t kAppKey[] = L"Software\\The Bramblegate Screenshot Utility";

// Polls `condition` every few milliseconds, pumping this thread's messages so
// the test's own windows stay painted, until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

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
    ~Glint();
    Glint(const Glint&) = delete;
    Glint& operator=(const Glint&) = delete;

    // Started, and its main window shown and painted.
    bool Started() const { return main_ != nullptr; }
    HWND main() const { return main_; }
    DWORD pid() const { return pid_; }
    HWND Child(const wchar_t* className, const wchar_t* text = nullptr) const;
    HWND CaptureButton() const { return Child(L"Button", L"Capture"); }
    HWND PrefixBox() const { return Child(L"Edit"); }

    RECT ClientOnScreen() const;
    bool WaitForExit(std::chrono::milliseconds timeout = 10s);
    bool Exited() const;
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
    bool ChooseMenuItem(WORD menuKey, WORD itemKey) const;
    // A visible top-level window of this process with that window class.
    HWND TopWindow(const wchar_t* className) const;
    // How many visible top-level windows of that class the process shows.
    int CountTopWindows(const wchar_t* className) const;
    // Waits for a visible top-level window of that class, painted; null when
    // none comes.
    HWND WaitForTopWindow(const wchar_t* className) const;

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HWND main_ = nullptr;
};

// Real keyboard input: each key pressed in order, then released in reverse.
void PressKeys(std::initializer_list<WORD> keys);
// A real left click at a point of the screen; false when the pointer did not
// get there.
bool ClickAt(POINT screen);
// Puts any window in front and waits until it is the foreground window.
bool BringToFront(HWND window);

// UTF-8, for test failure messages.
std::string Narrow(const std::wstring& text);

// The text of a window (WM_GETTEXT, so it works across processes).
std::wstring WindowText(HWND hwnd);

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
