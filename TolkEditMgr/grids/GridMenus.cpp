/*
 * Builds a context menu from fixed item lists chosen by menu id and finds items in it by command,
 * so that a caller can change an item's state or text in its own copy.
 */
#include "TolkEditMgr/grids/GridMenus.h"

// Returns the first match as a pointer into the vector, valid until items are added or removed.
// Separators carry command 0, so Find(0) yields the first of them if there is one.
GridMenuItem* GridMenu::Find(unsigned command) {
    for (auto& item : items) {
        if (item.command == command) return &item;
    }
    return nullptr;
}

GridMenu LoadGridMenu(unsigned id) {
    // A default item has command 0, which is what makes it a separator.
    const GridMenuItem separator;
    GridMenu menu{id, {}};
    switch (id) {
        case kCellMenu:
            menu.items = {{kRepeatFieldCommand, "Repeat Field"},
                          separator,
                          {kCopyFieldCommand, "Copy Field"},
                          {kPasteFieldCommand, "Paste Field"}};
            break;
        case kRowMenu:
            menu.items = {{kInsertRowCommand, "Insert Row"},
                          {kDeleteRowsCommand, "Delete Row"},
                          separator,
                          {kCutRowsCommand, "Cut Row"},
                          {kCopyRowsCommand, "Copy Row"},
                          {kPasteRowsCommand, "Paste Row(s)"}};
            break;
        case kRowsMenu:
            // The commands are the same as for one row and just the labels differ, so a handler
            // can treat both menus alike.
            menu.items = {{kInsertRowCommand, "Insert Row"},
                          {kDeleteRowsCommand, "Delete Rows"},
                          separator,
                          {kCutRowsCommand, "Cut Rows"},
                          {kCopyRowsCommand, "Copy Rows"},
                          {kPasteRowsCommand, "Paste Row(s)"}};
            break;
        case kTableMenu:
            menu.items = {{kUndoCommand, "Undo"},
                          {kSortByTimeCommand, "Sort by Time"},
                          separator,
                          {kClearTableCommand, "Clear Table"}};
            break;
        default:
            break;
    }
    return menu;
}
