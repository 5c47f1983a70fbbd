// The grid core under the editor's table grids: a table of cells with a
// header row (row 0) and a row-number column (column 0), data rows 1 to the
// row total and columns 1 to the column total; row heights and column
// widths; one block of whole selected rows; the current cell; moving,
// emptying, sorting and the text form of ranges; and the undo list.
//
// Text form of a range: for every row its cells' values separated by tabs,
// then a carriage return and a line feed. Tabs and line breaks inside a
// value are written as blanks, so that the rows and columns come back as
// they went. Pasting reads the same form into a range (what lies outside
// the range is dropped).
//
// The core is plain C++ and the one holder of the grid's state; a window
// shows it through a TableGridObserver, told after every change. Cells
// outside the table are ignored by every setter and read as absent. It
// lives on the thread of its window; nothing is locked.
#pragma once

#include <string>
#include <vector>

#include "TolkEditMgr/grids/GridCell.h"
#include "TolkEditMgr/grids/GridCommands.h"

enum GridChange : unsigned {
    kGridCellsChanged = 1,
    kGridSelectionChanged = 2,
    kGridCurrentCellChanged = 4,
    kGridLayoutChanged = 8,
};

class TableGridObserver {
public:
    virtual ~TableGridObserver() = default;
    // `what`: the GridChange bits of the change just made.
    virtual void GridChanged(unsigned what) = 0;
};

class GridCore {
public:
    GridCore() = default;
    virtual ~GridCore() = default;
    GridCore(const GridCore&) = delete;
    GridCore& operator=(const GridCore&) = delete;

    // Sizes: data rows 1..rows and columns 1..columns.
    void SetGridSize(unsigned rows, unsigned columns);
    unsigned RowTotal() const { return m_rows; }
    unsigned ColumnTotal() const { return m_columns; }
    int HeaderHeight() const { return m_headerHeight; }
    int RowHeight() const { return m_rowHeight; }
    void SetRowHeights(int headerHeight, int rowHeight);
    void SetColumnWidth(unsigned column, int width);
    // 0 when the column keeps the window's default width.
    int ColumnWidth(unsigned column) const;

    // Cells. Cell() is null outside the table.
    const GridCell* Cell(unsigned row, unsigned column) const;
    void SetCellValue(unsigned row, unsigned column, const std::string& value);
    // Writes the number with '.' and the fewest digits that read back the
    // same value.
    void SetCellNumber(unsigned row, unsigned column, double value);
    void SetCellFormat(unsigned row, unsigned column, const CellFormat& format);
    void SetCellEnabled(unsigned row, unsigned column, bool enabled, std::uint32_t textColour);
    void SetCellBackground(unsigned row, unsigned column, CellBackground background);
    // Empties the values (not the formats) of the range.
    void ClearValues(const CellRange& range);

    // Moves the cells (values and formats) of rows first..last, columns
    // left..right, so that they start at row `to`; cells moved below the
    // last row are dropped, and the cells left behind keep their formats and
    // lose their values.
    void MoveRows(unsigned first, unsigned last, unsigned to, unsigned left, unsigned right);
    // The range's values in the text form above.
    std::string CopyRangeText(const CellRange& range) const;
    void PasteRangeText(const CellRange& range, const std::string& text);

    // Sorts rows 1..rows in ascending order of GetCellSortKey in `column`
    // (equal keys keep their order): two keys that begin with a number
    // compare as numbers, any other two as texts, and a text comes before a
    // number. Whole rows move; the selection is cleared and the current cell
    // moves to row 1.
    void SortRows(unsigned column);
    // The key by which SortRows orders a cell: its value text.
    virtual std::string GetCellSortKey(unsigned row, unsigned column);

    // Whole-row selection: one block of rows, or none.
    void SelectRows(unsigned first, unsigned last);
    // Extends the block from the row where it started to `row`; without a
    // block, selects that row.
    void ExtendRowSelection(unsigned row);
    // Removes rows first..last from the block (what stays of it above them
    // when they lie inside it).
    void DeselectRows(unsigned first, unsigned last);
    void ClearSelection();
    unsigned SelectedRowCount() const { return m_selectedCount; }
    // 0 when no row is selected.
    unsigned FirstSelectedRow() const { return m_selectedCount ? m_selectedFirst : 0; }
    bool IsRowSelected(unsigned row) const;

    // The current cell, made current and scrolled into view; none at first.
    void SetCurrentCell(unsigned row, unsigned column);
    bool GetCurrentCell(unsigned& row, unsigned& column) const;

    GridUndoList& UndoList() { return m_undo; }

    // The window that shows the grid (one at most; null: none).
    void SetObserver(TableGridObserver* observer) { m_observer = observer; }

protected:
    void Notify(unsigned what);

private:
    GridCell* MutableCell(unsigned row, unsigned column);

    unsigned m_rows = 0;
    unsigned m_columns = 0;
    // Row-major, (rows + 1) x (columns + 1).
    std::vector<GridCell> m_cells;
    int m_headerHeight = 0;
    int m_rowHeight = 0;
    std::vector<int> m_columnWidths;
    unsigned m_selectedFirst = 0;
    unsigned m_selectedCount = 0;
    unsigned m_selectionAnchor = 0;
    bool m_hasCurrent = false;
    unsigned m_currentRow = 0;
    unsigned m_currentColumn = 0;
    GridUndoList m_undo;
    TableGridObserver* m_observer = nullptr;
};
