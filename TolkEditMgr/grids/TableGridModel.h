// The common base of the method editor's table grids (the gradient grid and
// the event grid): the row model, the row steps of the context menus with
// their undo commands, a row clipboard private to the grid, the reading of
// cell texts as numbers in the user's locale, and the enabling of rows and
// of the whole table. A derived grid gives the columns' formats, the values
// of new cells, its checks, its menu enabling and its loading and saving.
//
// Row model: grid row r holds table row r - 1. Rows 1 to RowCount() are the
// filled rows; row RowCount() + 1 is the first empty row, enabled so that
// the user can start a new row by typing into it; the rows after it are
// disabled. Rows and columns are unsigned and "no row" is kNoRow, so an
// unset clicked row compares above every real row. With the first row
// fixed, row 1 is never deleted or cleared and no row goes in before it.
//
// Selection is one block of whole rows (see GridCore); the steps act on that
// block. Sorting the rows empties the undo list, since the steps undo by
// position. A step that cannot be done does nothing, silently.
#pragma once

#include <string>

#include "TolkEditMgr/grids/GridCommands.h"
#include "TolkEditMgr/grids/GridCore.h"
#include "TolkEditMgr/grids/GridMenus.h"

class TableGridModel : public GridCore {
public:
    static constexpr unsigned kNoRow = static_cast<unsigned>(-1);
    static constexpr unsigned kNoColumn = static_cast<unsigned>(-1);

    // A grid of `maxRows` data rows; the derived grid sets its data columns.
    explicit TableGridModel(unsigned maxRows);

    // What the derived grid gives.
    // Formats every data column's cells over rows first..last, all disabled.
    virtual void SetupRowStyles(unsigned first, unsigned last) = 0;
    // The text a new cell of that row and column gets.
    virtual std::string DefaultCellValue(unsigned row, unsigned column) = 0;
    // The check run when the user leaves the page or completes the edit.
    virtual bool ValidateTable(bool forgetUndo) = 0;
    // Whether a context-menu command other than Undo is enabled now (the
    // clicked row and column are set).
    virtual bool IsCommandEnabled(unsigned command) = 0;
    // A context-menu command: the base runs the row steps, Clear Table (with
    // filled rows), Sort by Time (by column 1) and Undo; it ignores the rest.
    virtual void RunCommand(unsigned command);
    // Text the user typed into a cell: the base stores it as the cell's
    // value. False refuses the text.
    virtual bool StoreEditedText(unsigned row, unsigned column, const std::string& text);
    // The cell gets DefaultCellValue: a numeric cell as a number.
    virtual void ResetCellToDefault(unsigned row, unsigned column);
    // Enables every data column's cell of the row with black text; rows
    // outside 1..MaxRows() are ignored.
    virtual void EnableRow(unsigned row);

    unsigned MaxRows() const { return m_maxRows; }
    // Sets the maximum and the grid's row total.
    void SetMaxRows(unsigned maxRows);
    unsigned RowCount() const { return m_rowCount; }
    void SetRowCount(unsigned rowCount) { m_rowCount = rowCount; }
    unsigned FirstDataColumn() const { return m_firstColumn; }
    unsigned LastDataColumn() const { return m_lastColumn; }
    // Sets the data columns and the grid's column total (the last one).
    void SetDataColumns(unsigned first, unsigned last);
    bool FirstRowFixed() const { return m_firstRowFixed; }
    void SetFirstRowFixed(bool fixed) { m_firstRowFixed = fixed; }
    unsigned ClickedRow() const { return m_clickedRow; }
    unsigned ClickedColumn() const { return m_clickedColumn; }
    void SetClickedCell(unsigned row, unsigned column);

    // Set-up: row heights (30 pixels for the two-line header, 18 for rows),
    // after the derived grid set its sizes.
    void InitializeGrid(unsigned rows, unsigned columns);
    // Styles and disables every row; the data cells' background becomes the
    // window colour (enable) or the 3-D face colour; enable then enables the
    // filled rows and the first empty row.
    void EnableTable(bool enable);

    // The row steps: type kGridDo does the step and records its command (the
    // command argument is ignored), kGridUndo reverses the step the command
    // recorded, any other type does nothing. Each returns true.
    // Inserts a row at the clicked row, filled from DefaultCellValue.
    bool InsertRow(int type = kGridDo, GridCommand* command = nullptr);
    // Records the row that typing into the first empty row has just added;
    // its undo removes the last filled row.
    bool AppendRow(int type = kGridDo, GridCommand* command = nullptr);
    // Empties the filled rows (from row 2 with the first row fixed).
    bool ClearTable(int type = kGridDo, GridCommand* command = nullptr);
    // Deletes the selected rows, or else the clicked row.
    bool DeleteSelectedRows(int type = kGridDo, GridCommand* command = nullptr);
    // Copies the selected rows (or the clicked row) to the row clipboard and
    // deletes them.
    bool CutRows(int type = kGridDo, GridCommand* command = nullptr);
    // Inserts the row clipboard's rows at the clicked row; the clipboard
    // keeps them.
    bool PasteRows(int type = kGridDo, GridCommand* command = nullptr);

    // Puts the selected rows (or the clicked filled row) on the row
    // clipboard, sets first and last to them and deselects them; with a
    // command, it keeps their text and range too. False when no row fits.
    bool CopyRows(unsigned& first, unsigned& last, GridSnapshotCommand* command = nullptr);
    // Removes the filled rows first..last and closes the gap; a clear,
    // delete or cut command keeps their text and range first.
    void DeleteRows(unsigned first, unsigned last, GridCommand* command = nullptr);
    // Rows on the row clipboard (its carriage returns).
    unsigned ClipboardRowCount() const;
    // Rows before the first whose first data column is empty.
    unsigned CountFilledRows() const;
    // Row count from the cells; the rows restyled and enabled again.
    void RecountRows();
    // Destroys every step of the undo list.
    void ForgetUndo();
    // Names the Undo item (33013) after the newest known step, destroying
    // the newer steps whose name is none of the six; true when a step is
    // left, else the item reads "cannot undo" (33014).
    bool UpdateUndoItem(GridMenu& menu);
    // Reverses the newest step and recounts the rows; false with none.
    bool Undo();
    // Sorts the rows by the column and empties the undo list.
    void SortTable(unsigned column);

    // The right click at a cell (row 0: the header row, column 0: the row
    // numbers): remembers it, makes a data cell current, drops a selection
    // that does not hold the row, and gives the menu to show: 107 for the
    // header row, a row beyond the first empty row or a column beyond the
    // last; 105 (106 for several rows) for the row numbers or while rows are
    // selected; else 104. Undo is enabled by UpdateUndoItem, the other items
    // by IsCommandEnabled.
    GridMenu PrepareContextMenu(unsigned row, unsigned column);

    // Numbers. An empty text gives 0 and false. A text equal to `special`
    // (when given) gives specialValue. Any other text reads as a number with
    // '.' or the user's decimal character, as C reads a decimal number:
    // blanks and one sign, digits, fraction and exponent, the rest ignored,
    // no digits giving 0 (hexadecimal, "inf" and "nan" read as 0 too).
    static bool ParseFloat(std::string text, float& value, const char* special = nullptr,
                           float specialValue = 0);
    // The same with a base-10 integer (no decimal character).
    static bool ParseInt(std::string text, int& value, const char* special = nullptr,
                         int specialValue = 0);
    bool GetCellFloat(unsigned row, unsigned column, float& value, const char* special = nullptr,
                      float specialValue = 0) const;
    bool GetCellInt(unsigned row, unsigned column, int& value, const char* special = nullptr,
                    int specialValue = 0) const;
    // The cell's text as shown: a number in a numeric cell with decimals
    // formatted "%.*f" with the user's separator, else the value as stored.
    // False for a cell outside the table.
    bool GetCellText(unsigned row, unsigned column, std::string& text) const;
    // Trims the text in place; true for one optional sign followed by digits
    // and at most one user's decimal character (a lone sign passes, an empty
    // text does not).
    static bool IsNumber(std::string& text);

private:
    CellRange DataRows(unsigned first, unsigned last) const;
    // The cell to make current after a delete: the clicked row when it lies
    // in 2..RowCount() + 1, else RowCount() + 1.
    void MoveCurrentAfterDelete();
    // Undo of a delete or cut: opens the rows again and pastes the text.
    void RestoreRows(const GridSnapshotCommand& command);

    unsigned m_maxRows;
    unsigned m_rowCount = 0;
    unsigned m_firstColumn = 1;
    unsigned m_lastColumn = 0;
    unsigned m_clickedRow = kNoRow;
    unsigned m_clickedColumn = kNoColumn;
    bool m_firstRowFixed = false;
    std::string m_rowClipboard;
};
