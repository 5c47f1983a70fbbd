/*
 * Keeps the cells in one row-major vector whose stride is the column total plus one, and changes
 * them through bounds-checked access. Setters finish their change and then call Notify, which runs
 * the observer inside the same call, so the observer reads the new state. Copying and pasting
 * share one text form, written by CopyRangeText and taken apart by SplitRows. Sorting builds a new
 * vector from keys, and resizing carries the overlapping cells over. The selection is a first row
 * and a count, with an anchor from which it can be extended.
 */
#include "TolkEditMgr/grids/GridCore.h"

#include <algorithm>

#include "TolkEditMgr/grids/GridNumbers.h"

namespace {

// A value as one cell of the text form: no tab or line break inside.
void AppendCellText(std::string& out, const std::string& value) {
    // Characters are replaced one for one to keep the length: "a\r\nb" becomes "a", two blanks,
    // "b".
    for (char c : value) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

// Splits the text form into rows of cell texts.
std::vector<std::vector<std::string>> SplitRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    // A row starts with one empty cell, so row.back() is valid from the first character on and n
    // tabs give n + 1 cells.
    std::vector<std::string> row(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break; a lone CR or LF ends a row too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            rows.push_back(std::move(row));
            row.assign(1, std::string());
        } else if (c == '\t') {
            row.emplace_back();
        } else {
            row.back() += c;
        }
    }
    // Text without a final line break still yields its last row. After a final break just the
    // fresh single empty cell is left, and it is dropped: "a\r\n" is one row, not two.
    if (row.size() > 1 || !row.back().empty()) rows.push_back(std::move(row));
    return rows;
}

// Sort order: texts first (by text), then numbers (by value).
bool KeyLess(const std::string& a, const std::string& b) {
    bool aNumber = false;
    bool bNumber = false;
    const double aValue = ReadLeadingDecimal(a, &aNumber);
    const double bValue = ReadLeadingDecimal(b, &bNumber);
    // With one number and one text, a comes first exactly when b is the number. Between numbers
    // the value decides, so "9" sorts before "10", which a text comparison would reverse.
    if (aNumber != bNumber) return bNumber;
    return aNumber ? aValue < bValue : a < b;
}

}  // namespace

void GridCore::SetGridSize(unsigned rows, unsigned columns) {
    std::vector<GridCell> cells(std::size_t(rows + 1) * (columns + 1));
    // Before the first sizing there are no cells although both totals are 0, so without the empty
    // check the loop would read element 0 of an empty vector.
    for (unsigned r = 0; !m_cells.empty() && r <= std::min(rows, m_rows); ++r) {
        for (unsigned c = 0; c <= std::min(columns, m_columns); ++c) {
            // Old and new index use different strides: growing from 2 to 4 columns takes cell (1,
            // 2) from index 1 * 3 + 2 = 5 to 1 * 5 + 2 = 7.
            cells[std::size_t(r) * (columns + 1) + c] =
                std::move(m_cells[std::size_t(r) * (m_columns + 1) + c]);
        }
    }
    m_cells = std::move(cells);
    m_rows = rows;
    m_columns = columns;
    // Added columns get width 0, the default; the widths of removed columns are lost.
    m_columnWidths.resize(columns + 1, 0);
    if (m_hasCurrent && (m_currentRow > rows || m_currentColumn > columns)) m_hasCurrent = false;
    // Cuts the selection back to the rows that still exist. This can notify by itself, so it comes
    // after the cells and totals have been replaced.
    DeselectRows(rows + 1, static_cast<unsigned>(-1));
    Notify(kGridLayoutChanged);
}

void GridCore::SetRowHeights(int headerHeight, int rowHeight) {
    m_headerHeight = headerHeight;
    m_rowHeight = rowHeight;
    Notify(kGridLayoutChanged);
}

void GridCore::SetColumnWidth(unsigned column, int width) {
    if (column >= m_columnWidths.size()) return;
    m_columnWidths[column] = width;
    Notify(kGridLayoutChanged);
}

int GridCore::ColumnWidth(unsigned column) const {
    return column < m_columnWidths.size() ? m_columnWidths[column] : 0;
}

const GridCell* GridCore::Cell(unsigned row, unsigned column) const {
    if (row > m_rows || column > m_columns) return nullptr;
    return &m_cells[std::size_t(row) * (m_columns + 1) + column];
}

GridCell* GridCore::MutableCell(unsigned row, unsigned column) {
    // Reuses the bounds check of Cell. Casting const away is valid because this method is not
    // const, so the cells are not const either.
    return const_cast<GridCell*>(Cell(row, column));
}

void GridCore::SetCellValue(unsigned row, unsigned column, const std::string& value) {
    if (GridCell* cell = MutableCell(row, column)) {
        cell->value = value;
        Notify(kGridCellsChanged);
    }
}

void GridCore::SetCellNumber(unsigned row, unsigned column, double value) {
    SetCellValue(row, column, DecimalText(value));
}

void GridCore::SetCellFormat(unsigned row, unsigned column, const CellFormat& format) {
    if (GridCell* cell = MutableCell(row, column)) {
        cell->format = format;
        Notify(kGridCellsChanged);
    }
}

void GridCore::SetCellEnabled(unsigned row, unsigned column, bool enabled,
                              std::uint32_t textColour) {
    if (GridCell* cell = MutableCell(row, column)) {
        cell->enabled = enabled;
        cell->textColour = textColour;
        Notify(kGridCellsChanged);
    }
}

void GridCore::SetCellBackground(unsigned row, unsigned column, CellBackground background) {
    if (GridCell* cell = MutableCell(row, column)) {
        cell->background = background;
        Notify(kGridCellsChanged);
    }
}

void GridCore::ClearValues(const CellRange& range) {
    // Both ends are inclusive and cut to the table, so a range reaching past the last row or
    // column is allowed, and an all-zero range covers cell (0, 0).
    for (unsigned r = range.top; r <= std::min(range.bottom, m_rows); ++r) {
        for (unsigned c = range.left; c <= std::min(range.right, m_columns); ++c) {
            MutableCell(r, c)->value.clear();
        }
    }
    Notify(kGridCellsChanged);
}

void GridCore::MoveRows(unsigned first, unsigned last, unsigned to, unsigned left, unsigned right) {
    if (first > last || first > m_rows || to > m_rows || to == first) return;
    last = std::min(last, m_rows);
    right = std::min(right, m_columns);
    const unsigned count = last - first + 1;
    for (unsigned c = left; c <= right; ++c) {
        std::vector<GridCell> moved;
        // The cells are copied, not moved out, because the rows left behind keep their formats.
        for (unsigned r = first; r <= last; ++r) moved.push_back(*Cell(r, c));
        // Emptying comes after the copy and before the writing, which makes overlapping moves
        // work. With 4 rows, moving 2..4 to 3 empties row 2, puts old row 2 in row 3 and old row 3
        // in row 4, and drops old row 4.
        for (unsigned r = first; r <= last; ++r) MutableCell(r, c)->value.clear();
        for (unsigned i = 0; i < count && to + i <= m_rows; ++i) {
            *MutableCell(to + i, c) = std::move(moved[i]);
        }
    }
    Notify(kGridCellsChanged);
}

std::string GridCore::CopyRangeText(const CellRange& range) const {
    std::string text;
    for (unsigned r = range.top; r <= std::min(range.bottom, m_rows); ++r) {
        for (unsigned c = range.left; c <= std::min(range.right, m_columns); ++c) {
            if (c > range.left) text += '\t';
            AppendCellText(text, Cell(r, c)->value);
        }
        // The last row gets a line break as well. It lets a single-column row with an empty value
        // survive SplitRows, which would drop an unterminated empty row.
        text += "\r\n";
    }
    return text;
}

// Replaces values and leaves formats alone. Where the text has fewer rows or columns than the
// range, the remaining cells keep their old values.
void GridCore::PasteRangeText(const CellRange& range, const std::string& text) {
    const auto rows = SplitRows(text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const unsigned r = range.top + static_cast<unsigned>(i);
        if (r > range.bottom || r > m_rows) break;
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            const unsigned c = range.left + static_cast<unsigned>(j);
            if (c > range.right || c > m_columns) break;
            MutableCell(r, c)->value = rows[i][j];
        }
    }
    Notify(kGridCellsChanged);
}

std::string GridCore::GetCellSortKey(unsigned row, unsigned column) {
    const GridCell* cell = Cell(row, column);
    return cell ? cell->value : std::string();
}

void GridCore::SortRows(unsigned column) {
    if (m_rows == 0 || column > m_columns) return;
    std::vector<std::pair<std::string, unsigned>> keys;
    // Keys are collected once per row before sorting, so an overridden GetCellSortKey is not
    // called again for each comparison. The row number stored beside the key tells where the row's
    // cells are.
    for (unsigned r = 1; r <= m_rows; ++r) keys.emplace_back(GetCellSortKey(r, column), r);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });
    // The header row goes in first, so the sorted rows follow from row 1. Keys "10", "9" and "x"
    // in rows 1 to 3 give the order 3, 2, 1.
    std::vector<GridCell> sorted(m_cells.begin(), m_cells.begin() + (m_columns + 1));
    for (const auto& key : keys) {
        auto from = m_cells.begin() + std::ptrdiff_t(key.second) * (m_columns + 1);
        sorted.insert(sorted.end(), from, from + (m_columns + 1));
    }
    m_cells = std::move(sorted);
    ClearSelection();
    if (m_hasCurrent) SetCurrentCell(1, m_currentColumn);
    Notify(kGridCellsChanged);
}

void GridCore::SelectRows(unsigned first, unsigned last) {
    // The header row cannot be selected: a start at row 0, a reversed range or a start past the
    // end clears the selection instead.
    if (first < 1 || first > last || first > m_rows) {
        ClearSelection();
        return;
    }
    m_selectedFirst = first;
    // The end is cut to the table: rows 3..99 of a ten-row grid give a count of 8.
    m_selectedCount = std::min(last, m_rows) - first + 1;
    m_selectionAnchor = first;
    Notify(kGridSelectionChanged);
}

void GridCore::ExtendRowSelection(unsigned row) {
    if (row < 1 || row > m_rows) return;
    if (m_selectedCount == 0) {
        SelectRows(row, row);
        return;
    }
    // The anchor stays put while the block grows or flips around it: with anchor 5, extending to
    // row 2 selects 2..5, and then extending to row 7 selects 5..7.
    const unsigned anchor = m_selectionAnchor;
    m_selectedFirst = std::min(anchor, row);
    m_selectedCount = std::max(anchor, row) - m_selectedFirst + 1;
    Notify(kGridSelectionChanged);
}

// The block stays contiguous. From 3..8, removing 1..4 leaves 5..8, while removing 5..6 leaves
// just 3..4, because the part below the gap goes too.
void GridCore::DeselectRows(unsigned first, unsigned last) {
    if (m_selectedCount == 0 || first > last) return;
    const unsigned selectedLast = m_selectedFirst + m_selectedCount - 1;
    if (last < m_selectedFirst || first > selectedLast) return;
    if (first <= m_selectedFirst) {
        // What stays lies below the removed rows.
        if (last >= selectedLast) {
            m_selectedCount = 0;
        } else {
            m_selectedCount = selectedLast - last;
            m_selectedFirst = last + 1;
        }
    } else {
        m_selectedCount = first - m_selectedFirst;
    }
    // The old anchor may be among the removed rows, so later extensions start from the first
    // remaining row.
    m_selectionAnchor = m_selectedFirst;
    Notify(kGridSelectionChanged);
}

void GridCore::ClearSelection() {
    if (m_selectedCount == 0) return;
    m_selectedCount = 0;
    Notify(kGridSelectionChanged);
}

bool GridCore::IsRowSelected(unsigned row) const {
    // The lower bound is tested first because the unsigned subtraction would wrap for a row above
    // the block.
    return m_selectedCount && row >= m_selectedFirst && row - m_selectedFirst < m_selectedCount;
}

void GridCore::SetCurrentCell(unsigned row, unsigned column) {
    // Row 0 and column 0 are accepted; a position outside the table leaves the current cell as it
    // was.
    if (row > m_rows || column > m_columns) return;
    m_hasCurrent = true;
    m_currentRow = row;
    m_currentColumn = column;
    Notify(kGridCurrentCellChanged);
}

bool GridCore::GetCurrentCell(unsigned& row, unsigned& column) const {
    if (!m_hasCurrent) return false;
    row = m_currentRow;
    column = m_currentColumn;
    return true;
}

void GridCore::Notify(unsigned what) {
    if (m_observer) m_observer->GridChanged(what);
}
