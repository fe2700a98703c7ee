#include "platform/menu.h"

namespace glint {

namespace {

// One row of a menu's items, at its end.
void AppendRow(HMENU menu, const MenuRowLook& row, const std::function<bool(UINT id)>& checked) {
    if (row.kind == MenuKind::Separator) {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        return;
    }
    UINT flags = MF_STRING;
    if (row.kind == MenuKind::Check && checked && checked(row.id)) flags |= MF_CHECKED;
    ::AppendMenuW(menu, flags, row.id, row.caption);
    if (row.kind == MenuKind::Radio) {
        MENUITEMINFOW radio{};
        radio.cbSize = sizeof radio;
        radio.fMask = MIIM_FTYPE;
        radio.fType = MFT_STRING | MFT_RADIOCHECK;
        ::SetMenuItemInfoW(menu, row.id, FALSE, &radio);
    }
}

}  // namespace

unique_hmenu BuildMenuBar(std::span<const MenuRowLook> rows,
                          const std::function<bool(UINT id)>& checked) {
    unique_hmenu bar(::CreateMenu());
    if (!bar) return bar;
    HMENU menu = nullptr;
    for (const MenuRowLook& row : rows) {
        if (row.kind == MenuKind::Menu) {
            menu = ::CreatePopupMenu();
            if (!menu) return unique_hmenu();
            // From here on the bar owns the menu and destroys it with itself.
            ::AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(menu), row.caption);
            continue;
        }
        if (menu) AppendRow(menu, row, checked);
    }
    return bar;
}

unique_hmenu BuildPopupMenu(std::span<const MenuRowLook> rows,
                            const std::function<bool(UINT id)>& shown) {
    unique_hmenu menu(::CreatePopupMenu());
    if (!menu) return menu;
    for (const MenuRowLook& row : rows) {
        if (row.kind == MenuKind::Menu || (row.kind != MenuKind::Separator && !shown(row.id))) {
            continue;
        }
        AppendRow(menu.get(), row, nullptr);
    }
    return menu;
}

}  // namespace glint
