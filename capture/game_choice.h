// Which top-level windows may be the game, for captures of the game's
// window: what the system tells of a window, and the rule that judges it.
// Portable: no Win32 here.
#pragma once

#include <array>
#include <string_view>

namespace glint {

// What the system tells of one top-level window.
struct TopLevelFacts {
    std::wstring_view className;
    bool visible = false;
    bool minimised = false;
    bool cloaked = false;     // kept off the screen by the desktop's composition
    bool toolWindow = false;  // WS_EX_TOOLWINDOW: a palette, a tooltip, a pop-up
    long width = 0;           // the window's outer size
    long height = 0;
    bool desktop = false;      // the desktop window or the shell's window
    bool thisProcess = false;  // a window of this very copy of the program
    bool thisProgram = false;  // of a process started from the same executable
};

// Why a window is not the game, or that it may be.
enum class GameVerdict {
    Game,   // a window a player could be playing in
    Shell,  // the taskbar, the desktop, the Start menu, a notification pop-up, a menu
    Ours,   // a window of this program, of this copy or of any other
    Tool,   // a tool window
    Cloaked,
    Hidden,  // not visible
    ZeroSized,
    Minimised,
};

// The class names of the shell's own top-level windows, on the Windows
// versions the program runs on and under Wine: the taskbars, the desktop,
// the Start menu, the task switcher and the notification area's pop-ups.
inline constexpr std::array<std::wstring_view, 15> kShellWindowClasses = {
    L"Shell_TrayWnd",
    L"Shell_SecondaryTrayWnd",
    L"Progman",
    L"WorkerW",
    L"DV2ControlHost",                       // the Start menu (Windows 7)
    L"Windows.UI.Core.CoreWindow",           // the Start menu, search (Windows 10, 11)
    L"ImmersiveLauncher",                    // the Start screen (Windows 8)
    L"XamlExplorerHostIslandWindow",         // the task switcher (Windows 11)
    L"MultitaskingViewFrame",                // the task switcher (Windows 10)
    L"ForegroundStaging",                    // the switch between two windows
    L"NotifyIconOverflowWindow",             // the notification area's hidden icons
    L"TopLevelWindowForOverflowXamlIsland",  // the same on Windows 11
    L"TaskListThumbnailWnd",                 // a taskbar button's preview
    L"#32768",                               // a menu, the Start menu under Wine
    L"tooltips_class32",                     // a notification's balloon, a tooltip
};

// The class names of this program's windows, whichever copy made them.
inline constexpr std::array<std::wstring_view, 6> kOurWindowClasses = {
    L"frmMain", L"frmPicView", L"frmHelp", L"frmAbout", L"frmHotkey", L"GlintParkingOwner",
};

// The game is the last top-level window in front that a player could be
// playing in; a window judged otherwise never takes its place.
GameVerdict JudgeGameWindow(const TopLevelFacts& window);

}  // namespace glint
