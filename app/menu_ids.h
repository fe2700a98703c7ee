// Command identifiers of the main window's menus.
#pragma once

namespace glint {

enum MenuId : unsigned {
    kMnuToolsPix = 101,
    kMnuToolExit = 102,
    kMnuHelpContents = 201,
    kMnuViewBrowser = 202,
    kMnuHelpAbout = 203,
    // The Options menu: the capture area's items, the save format's, the
    // hotkey's, the captures folder's, then the program's place beside the
    // game.
    kMnuOptionsTopLeft = 301,
    kMnuOptionsGameWindow = 302,
    kMnuOptionsSaveBmp = 303,
    kMnuOptionsSavePng = 304,
    kMnuOptionsHotkey = 311,
    kMnuOptionsSound = 312,
    kMnuOptionsFolder = 321,
    kMnuOptionsNotificationArea = 331,
    kMnuOptionsStartWithWindows = 332,
    // The menu of the icon in the notification area, beside the items it
    // shares with the menu bar.
    kMnuIconCapture = 401,
    kMnuIconShow = 402,
    kMnuIconHide = 403,
};

}  // namespace glint
