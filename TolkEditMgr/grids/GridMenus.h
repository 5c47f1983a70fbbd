// The context menus of the editor's grids, as plain item lists: 104 for a
// data cell, 105 for one row, 106 for several selected rows and 107 for the
// table. A window builds its popup from them; the grid fills in which items
// are enabled and the text of the Undo item.
#pragma once

#include <string>
#include <vector>

enum GridMenuId : unsigned {
    kCellMenu = 104,
    kRowMenu = 105,
    kRowsMenu = 106,
    kTableMenu = 107,
};

enum GridCommandId : unsigned {
    kClearTableCommand = 33001,
    kCopyFieldCommand = 33002,
    kRepeatFieldCommand = 33003,
    kCopyRowsCommand = 33004,
    kCutRowsCommand = 33006,
    kDeleteRowsCommand = 33007,
    kInsertRowCommand = 33008,
    kPasteFieldCommand = 33009,
    kPasteRowsCommand = 33011,
    kSortByTimeCommand = 33012,
    kUndoCommand = 33013,
};

// String id of the Undo item's text when nothing can be undone.
constexpr unsigned kCannotUndoText = 33014;

struct GridMenuItem {
    // 0 for a separator.
    unsigned command = 0;
    std::string text;
    bool enabled = true;
};

struct GridMenu {
    unsigned id = 0;
    std::vector<GridMenuItem> items;

    // The item of `command`, or null.
    GridMenuItem* Find(unsigned command);
};

// The menu's items, all enabled; an unknown id gives a menu without items.
GridMenu LoadGridMenu(unsigned id);
