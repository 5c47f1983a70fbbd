/*
 * Carries out the row steps of a table grid and keeps its count of filled rows in line with the
 * cells. From the context menu, PrepareContextMenu remembers the clicked cell and RunCommand calls
 * a step, which works on the selected block or that cell, changes the cells through GridCore and
 * puts a command on the undo list. Undo takes the newest command, executes it with kGridUndo and
 * then recounts the rows from the cells, so the undo branches may leave m_rowCount to it. Styling
 * rows disables their cells, so EnableRow has to come after SetupRowStyles.
 */
#include "TolkEditMgr/grids/TableGridModel.h"

#include <algorithm>
#include <memory>

#include "TolkCommon/controls/EditorStrings.h"

namespace {

// The undo item's text with the step's name in place of "%s".
std::string UndoItemText(const std::string& name) {
    std::string text = tolk::LoadEditorString(kUndoCommand);
    // A string without the placeholder is used unchanged, so the step's name is then not shown.
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

}  // namespace

// The last data column starts at 0 and the first at 1, so loops over the data columns run zero
// times until SetDataColumns is called.
TableGridModel::TableGridModel(unsigned maxRows) : m_maxRows(maxRows) {
    SetGridSize(maxRows, 0);
}

void TableGridModel::SetMaxRows(unsigned maxRows) {
    m_maxRows = maxRows;
    SetGridSize(maxRows, m_lastColumn);
}

void TableGridModel::SetDataColumns(unsigned first, unsigned last) {
    m_firstColumn = first;
    m_lastColumn = last;
    SetGridSize(m_maxRows, last);
}

void TableGridModel::SetClickedCell(unsigned row, unsigned column) {
    m_clickedRow = row;
    m_clickedColumn = column;
}

// The members go in the order top, left, bottom, right; the range covers the data columns only,
// never the row numbers in column 0.
CellRange TableGridModel::DataRows(unsigned first, unsigned last) const {
    return {first, m_firstColumn, last, m_lastColumn};
}

void TableGridModel::InitializeGrid(unsigned rows, unsigned columns) {
    if (rows != RowTotal() || columns != ColumnTotal()) SetGridSize(rows, columns);
    SetRowHeights(30, 18);
}

// Styling comes first because it disables the data cells; the filled rows are enabled again only
// at the end. The background loop starts at column 1, so columns before the first data column are
// coloured too.
void TableGridModel::EnableTable(bool enable) {
    SetupRowStyles(1, m_maxRows);
    for (unsigned r = 1; r <= m_maxRows; ++r) {
        for (unsigned c = 1; c <= m_lastColumn; ++c) {
            SetCellBackground(r, c, enable ? CellBackground::Window : CellBackground::Face);
        }
    }
    if (enable) {
        // With a full table the last pass asks for row m_maxRows + 1, which EnableRow ignores.
        for (unsigned r = 1; r <= m_rowCount + 1; ++r) EnableRow(r);
    }
}

void TableGridModel::EnableRow(unsigned row) {
    if (row < 1 || row > m_maxRows) return;
    for (unsigned c = m_firstColumn; c <= m_lastColumn; ++c)
        SetCellEnabled(row, c, true, kBlackText);
}

// The cell's format decides how the default is stored, so the row must have been styled before
// this is called.
void TableGridModel::ResetCellToDefault(unsigned row, unsigned column) {
    const std::string text = DefaultCellValue(row, column);
    const GridCell* cell = Cell(row, column);
    float value = 0;
    // The default comes from other cells, which hold '.' or the user's
    // character; an empty default leaves the cell empty.
    if (cell && cell->format.numeric && ParseFloat(text, value)) {
        SetCellNumber(row, column, value);
    } else {
        SetCellValue(row, column, text);
    }
}

bool TableGridModel::StoreEditedText(unsigned row, unsigned column, const std::string& text) {
    SetCellValue(row, column, text);
    return true;
}

// With 5 filled rows and a click on row 3, rows 3 to 5 move to 4 to 6, row 3 is filled with
// defaults, the count becomes 6 and row 7 is enabled as the new first empty row. The undo deletes
// the recorded row again.
bool TableGridModel::InsertRow(int type, GridCommand* command) {
    if (type == kGridUndo) {
        if (auto* insert = dynamic_cast<CInsertRowCmd*>(command)) {
            DeleteRows(insert->m_row, insert->m_row);
        }
        return true;
    }
    const unsigned row = m_clickedRow;
    // Row 0 is the header; with the first row fixed nothing goes before it.
    if (type != kGridDo || row < 1 || (m_firstRowFixed && row <= 1)) return true;
    // A full table has no room for the shift. The second test allows the first empty row, where
    // nothing has to move, and also stops kNoRow, which is above every real row.
    if (m_rowCount >= m_maxRows || row > m_rowCount + 1) return true;
    ClearSelection();
    if (row <= m_rowCount) MoveRows(row, m_rowCount, row + 1, m_firstColumn, m_lastColumn);
    // The order matters: styling sets the formats that ResetCellToDefault reads and disables the
    // cells, so enabling follows it. While the defaults are worked out, m_rowCount does not yet
    // include the new row.
    SetupRowStyles(row, row);
    EnableRow(row);
    for (unsigned c = m_firstColumn; c <= m_lastColumn; ++c) ResetCellToDefault(row, c);
    ++m_rowCount;
    EnableRow(m_rowCount + 1);
    SelectRows(row, row);
    UndoList().Add(std::make_unique<CInsertRowCmd>(row));
    return true;
}

// The row already exists when this is called to do the step, so only the command is recorded. The
// undo relies on the steps being undone newest first, which makes the last filled row the appended
// one again.
bool TableGridModel::AppendRow(int type, GridCommand*) {
    if (type == kGridDo) {
        UndoList().Add(std::make_unique<CAppendRowCmd>());
    } else if (type == kGridUndo) {
        DeleteRows(m_rowCount, m_rowCount);
    }
    return true;
}

bool TableGridModel::ClearTable(int type, GridCommand* command) {
    if (type == kGridDo) {
        auto clear = std::make_unique<CClearTableCmd>();
        // DeleteRows fills the snapshot before it clears the cells; the command goes on the list
        // afterwards, complete. If no row could be removed, the snapshot stays empty and the undo
        // pastes nothing.
        DeleteRows(m_firstRowFixed ? 2 : 1, m_rowCount, clear.get());
        UndoList().Add(std::move(clear));
    } else if (type == kGridUndo) {
        auto* clear = dynamic_cast<CClearTableCmd*>(command);
        // The rows are empty then: nothing needs to move.
        if (clear && !clear->m_snapshot.empty()) PasteRangeText(clear->m_range, clear->m_snapshot);
    }
    return true;
}

bool TableGridModel::DeleteSelectedRows(int type, GridCommand* command) {
    if (type == kGridUndo) {
        if (auto* remove = dynamic_cast<CDeleteRowCmd*>(command)) RestoreRows(*remove);
        return true;
    }
    if (type != kGridDo) return true;
    if (SelectedRowCount() > 0) {
        const unsigned first = FirstSelectedRow();
        // The selection is one unbroken block, so its first row and its size give the last: 3 rows
        // from row 4 end at row 6.
        const unsigned last = first + SelectedRowCount() - 1;
        auto remove = std::make_unique<CDeleteRowCmd>();
        DeleteRows(first, last, remove.get());
        DeselectRows(first, last);
        UndoList().Add(std::move(remove));
    } else if (m_clickedRow != kNoRow) {
        auto remove = std::make_unique<CDeleteRowCmd>();
        DeleteRows(m_clickedRow, m_clickedRow, remove.get());
        UndoList().Add(std::move(remove));
    }
    MoveCurrentAfterDelete();
    return true;
}

// After a delete that leaves 4 filled rows, a click on row 3 keeps row 3 current, while a click on
// row 7 gives row 5, the first empty row. A click on row 1 also leads to the first empty row.
void TableGridModel::MoveCurrentAfterDelete() {
    const unsigned row =
        m_clickedRow > 1 && m_clickedRow <= m_rowCount + 1 ? m_clickedRow : m_rowCount + 1;
    unsigned column = m_clickedColumn;
    if (column < m_firstColumn || column > m_lastColumn) {
        // Clicked on the row numbers: the current cell's column.
        unsigned currentRow = 0;
        if (!GetCurrentCell(currentRow, column) || column < m_firstColumn) column = m_firstColumn;
    }
    SetCurrentCell(row, column);
}

// The copy fills both the row clipboard and the command's snapshot, so DeleteRows is called
// without a command. The top row is worked out before CopyRows, because that drops the selection.
bool TableGridModel::CutRows(int type, GridCommand* command) {
    if (type == kGridUndo) {
        if (auto* cut = dynamic_cast<CCutRowCmd*>(command)) RestoreRows(*cut);
        return true;
    }
    if (type != kGridDo) return true;
    // A fixed first row would be copied but stay: its undo would double it.
    const unsigned top = SelectedRowCount() > 0 ? FirstSelectedRow() : m_clickedRow;
    if (m_firstRowFixed && top <= 1) return true;
    auto cut = std::make_unique<CCutRowCmd>();
    unsigned first = 0;
    unsigned last = 0;
    if (CopyRows(first, last, cut.get())) {
        DeleteRows(first, last);
        UndoList().Add(std::move(cut));
    }
    return true;
}

// For deleted rows 3 to 4, everything from row 3 on moves to row 5 and the kept text goes back
// into rows 3 and 4. A block starting beyond the first empty row would leave a gap, so it is not
// restored. The row count is left for Undo to recount.
void TableGridModel::RestoreRows(const GridSnapshotCommand& command) {
    if (command.m_snapshot.empty() || command.m_range.top > m_rowCount + 1) return;
    MoveRows(command.m_range.top, m_maxRows, command.m_range.bottom + 1, m_firstColumn,
             m_lastColumn);
    PasteRangeText(command.m_range, command.m_snapshot);
}

bool TableGridModel::PasteRows(int type, GridCommand* command) {
    if (type == kGridUndo) {
        if (auto* paste = dynamic_cast<CPasteRowCmd*>(command)) {
            DeleteRows(paste->m_target.top, paste->m_target.bottom);
        }
        return true;
    }
    const unsigned rows = ClipboardRowCount();
    const unsigned row = m_clickedRow;
    // The whole clipboard must fit: 8 filled rows and 3 copied ones are refused when the maximum
    // is 10. Nothing is pasted in part.
    if (type != kGridDo || rows == 0 || m_rowCount + rows > m_maxRows) return true;
    if (row < 1 || row > m_rowCount + 1 || (m_firstRowFixed && row <= 1)) return true;
    ClearSelection();
    auto paste = std::make_unique<CPasteRowCmd>();
    paste->m_target = DataRows(row, row + rows - 1);
    // The rows are moved away before the text is written, or the paste would overwrite them.
    // RecountRows then finds the new count from the cells and enables the pasted rows; only the
    // first of them is selected.
    MoveRows(row, m_maxRows, row + rows, m_firstColumn, m_lastColumn);
    PasteRangeText(paste->m_target, m_rowClipboard);
    UndoList().Add(std::move(paste));
    RecountRows();
    SelectRows(row, row);
    return true;
}

bool TableGridModel::CopyRows(unsigned& first, unsigned& last, GridSnapshotCommand* command) {
    first = 0;
    last = 0;
    if (SelectedRowCount() > 0) {
        first = FirstSelectedRow();
        last = first + SelectedRowCount() - 1;
        if (first > m_rowCount || last < first) return false;
        // A selection may reach into the empty rows: with 5 filled rows, a block of rows 4 to 6 is
        // copied as rows 4 to 5. A block that starts beyond the filled rows has already been
        // refused, and the old clipboard content is then kept.
        last = std::min(last, m_rowCount);
    } else if (m_clickedRow >= 1 && m_clickedRow <= m_rowCount) {
        first = last = m_clickedRow;
    }
    if (first == 0) return false;
    m_rowClipboard = CopyRangeText(DataRows(first, last));
    if (command) {
        command->m_snapshot = m_rowClipboard;
        command->m_range = DataRows(first, last);
    }
    DeselectRows(first, last);
    return true;
}

// Deleting rows 3 to 4 of 6 clears them, moves the rows from 5 on up to row 3, sets the count to
// 4, then clears and disables the rows from 5 on and enables row 5. Ranges are cut to the filled
// rows, and a fixed first row is left out.
void TableGridModel::DeleteRows(unsigned first, unsigned last, GridCommand* command) {
    // Row 0 is the header, never a table row.
    first = std::max(first, 1u);
    if (first > m_rowCount || last < first) return;
    if (m_firstRowFixed && first <= 1) {
        if (last <= 1) return;
        first = 2;
    }
    last = std::min(last, m_rowCount);
    if (last < first) return;
    const CellRange range = DataRows(first, last);
    // The cast gives null for no command and for commands without a snapshot. The text has to be
    // taken here, before the values are cleared.
    if (auto* snapshot = dynamic_cast<GridSnapshotCommand*>(command)) {
        snapshot->m_snapshot = CopyRangeText(range);
        snapshot->m_range = range;
    }
    ClearValues(range);
    if (last < m_rowCount) MoveRows(last + 1, m_maxRows, first, m_firstColumn, m_lastColumn);
    m_rowCount -= last - first + 1;
    if (m_rowCount < m_maxRows) {
        ClearValues(DataRows(m_rowCount + 1, m_maxRows));
        SetupRowStyles(m_rowCount + 1, m_maxRows);
        EnableRow(m_rowCount + 1);
    }
    unsigned row = 0;
    unsigned column = 0;
    // Rows beyond the first empty one are now disabled, so a current cell down there is brought
    // back to that row in the same column.
    if (GetCurrentCell(row, column) && row > m_rowCount + 1) SetCurrentCell(m_rowCount + 1, column);
}

// Each copied row must end in a carriage return for this count to be right; PasteRows sizes its
// target by it.
unsigned TableGridModel::ClipboardRowCount() const {
    return static_cast<unsigned>(std::count(m_rowClipboard.begin(), m_rowClipboard.end(), '\r'));
}

// GetCellFloat fails only on an empty text, so a cell with "0" or with letters still counts as
// filled. Counting stops at the first gap: with row 3 empty the result is 2, whatever the rows
// below hold.
unsigned TableGridModel::CountFilledRows() const {
    for (unsigned r = 1; r <= m_maxRows; ++r) {
        float value = 0;
        if (!GetCellFloat(r, m_firstColumn, value)) return r - 1;
    }
    return m_maxRows;
}

void TableGridModel::RecountRows() {
    m_rowCount = CountFilledRows();
    if (m_rowCount > 0) SetupRowStyles(1, m_rowCount);
    for (unsigned r = 1; r <= m_rowCount + 1; ++r) EnableRow(r);
}

void TableGridModel::ForgetUndo() {
    UndoList().Clear();
}

// A step's kind is recognised by comparing its name with the six loaded names. The reference to
// the name belongs to the newest command and is not used after TakeNewest.
bool TableGridModel::UpdateUndoItem(GridMenu& menu) {
    static constexpr unsigned kNames[] = {kClearTableName, kDeleteRowName, kInsertRowName,
                                          kAppendRowName,  kCutRowName,    kPasteRowName};
    GridMenuItem* item = menu.Find(kUndoCommand);
    while (const GridCommand* newest = UndoList().Newest()) {
        const std::string& name = newest->GetName();
        for (unsigned id : kNames) {
            if (name == tolk::LoadEditorString(id)) {
                if (item) item->text = UndoItemText(name);
                return true;
            }
        }
        UndoList().TakeNewest();
    }
    if (item) item->text = tolk::LoadEditorString(kCannotUndoText);
    return false;
}

// The step leaves the list before it runs. The recount comes last because the undo of a clear,
// delete or cut only puts text back and does not raise m_rowCount.
bool TableGridModel::Undo() {
    const auto step = UndoList().TakeNewest();
    if (!step) return false;
    step->Execute(this, kGridUndo);
    RecountRows();
    return true;
}

void TableGridModel::SortTable(unsigned column) {
    SortRows(column);
    ForgetUndo();
}

// The clicked cell is set first because IsCommandEnabled depends on it, and a selection elsewhere
// is dropped before the menu is chosen. With 5 filled rows, row 6 still gets a cell or row menu
// and row 7 the table menu; kNoRow and kNoColumn lead to the table menu too.
GridMenu TableGridModel::PrepareContextMenu(unsigned row, unsigned column) {
    SetClickedCell(row, column);
    const GridCell* cell = Cell(row, column);
    if (row >= 1 && column >= m_firstColumn && column <= m_lastColumn && cell && cell->enabled) {
        SetCurrentCell(row, column);
    }
    if (SelectedRowCount() > 0 && !IsRowSelected(row)) ClearSelection();
    unsigned id = kCellMenu;
    if (row == 0 || row > m_rowCount + 1 || column > m_lastColumn) {
        id = kTableMenu;
    } else if (column == 0 || SelectedRowCount() > 0) {
        id = SelectedRowCount() > 1 ? kRowsMenu : kRowMenu;
    }
    GridMenu menu = LoadGridMenu(id);
    for (auto& item : menu.items) {
        // Command 0 marks a separator, which has no enabled state.
        if (item.command == 0) continue;
        item.enabled =
            item.command == kUndoCommand ? UpdateUndoItem(menu) : IsCommandEnabled(item.command);
    }
    return menu;
}

void TableGridModel::RunCommand(unsigned command) {
    unsigned first = 0;
    unsigned last = 0;
    switch (command) {
        case kClearTableCommand:
            // The test keeps an empty table from putting a clear step on the undo list.
            if (m_rowCount > 0) ClearTable();
            break;
        case kCopyRowsCommand:
            CopyRows(first, last);
            break;
        case kCutRowsCommand:
            CutRows();
            break;
        case kDeleteRowsCommand:
            DeleteSelectedRows();
            break;
        case kInsertRowCommand:
            InsertRow();
            break;
        case kPasteRowsCommand:
            PasteRows();
            break;
        case kSortByTimeCommand:
            SortTable(m_firstColumn);
            break;
        case kUndoCommand:
            Undo();
            break;
        default:
            break;
    }
}
