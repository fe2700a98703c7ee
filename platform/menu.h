// Menus as design data: a table of rows, one a menu of the bar or an item
// of the menu above it, turned into a menu bar by one loop.
#pragma once

#include <windows.h>

#include <functional>
#include <span>

#include "platform/handles.h"

namespace glint {

enum class MenuKind {
    Menu,       // a menu of the bar; the rows after it, up to the next, are its items
    Item,       // a command
    Check,      // a command with a check mark
    Radio,      // one of a choice among the radio items next to it, with a round mark
    Separator,  // a line between groups of items
};

// One row of a menu table. `Owner` is the form whose handler the row names.
template <typename Owner, typename Id>
struct MenuRow {
    MenuKind kind;
    const wchar_t* caption = nullptr;  // with "&" before the access key, "\t" before a shortcut
    Id id{};
    void (Owner::*handler)() = nullptr;
};

// What the builder needs of a row.
struct MenuRowLook {
    MenuKind kind;
    const wchar_t* caption;
    UINT id;
};

// The menu bar of `rows`; `checked` tells whether a check item starts
// checked. Null when the system could not make a menu.
unique_hmenu BuildMenuBar(std::span<const MenuRowLook> rows,
                          const std::function<bool(UINT id)>& checked);

// A menu of its own (a shortcut menu) of `rows`' items; `shown` tells which
// of them it shows now. Null when the system could not make a menu.
unique_hmenu BuildPopupMenu(std::span<const MenuRowLook> rows,
                            const std::function<bool(UINT id)>& shown);

}  // namespace glint
