// Command identifiers of the main window's menus.
#pragma once

namespace glint {

enum MenuId : unsigned {
    kMnuToolsPix = 101,
    kMnuToolExit = 102,
    kMnuOptionsTopLeft = 301,
    kMnuOptionsGameWindow = 302,
    kMnuOptionsSaveBmp = 303,
    kMnuOptionsSavePng = 304,
    kMnuHelpContents = 201,
    kMnuViewBrowser = 202,
    kMnuHelpAbout = 203,
};

}  // namespace glint
