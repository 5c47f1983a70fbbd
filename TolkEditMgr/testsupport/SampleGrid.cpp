/*
 * Builds a small fixed table on top of TableGridModel and answers the questions the base leaves to
 * a concrete grid: cell formats, default values, validation, sort keys and enabled commands. Row 0
 * holds the headers and data starts at row 1, which the loops and the row checks share. The
 * commands are judged from the base's row count, so Load has to recount after it writes cells.
 */
#include "TolkEditMgr/testsupport/SampleGrid.h"

SampleGrid::SampleGrid(unsigned maxRows) : TableGridModel(maxRows) {
    SetDataColumns(kTime, kCurve);
    // Indexed by column number; the empty first entry stands for column 0, which the loop skips.
    const char* const headers[] = {"", "Time\n(min)", "Flow\n(mL/min)", "%A", "%B", "Curve"};
    for (unsigned c = 1; c <= kCurve; ++c) {
        SetCellValue(0, c, headers[c]);
        SetColumnWidth(c, c == kCurve ? 40 : 60);
    }
    // Called from the constructor, this runs SampleGrid's own version even for a class derived
    // from it.
    SetupRowStyles(1, maxRows);
    InitializeGrid(maxRows, kCurve);
    EnableTable(true);
}

void SampleGrid::Load(const std::vector<std::string>& times) {
    // Clears to the last row, so a shorter list leaves no rows of an earlier load behind.
    ClearValues({1, kTime, MaxRows(), kCurve});
    unsigned row = 1;
    for (const auto& time : times) {
        SetCellValue(row, kTime, time);
        SetCellNumber(row, kFlow, 1.5);
        SetCellNumber(row, kA, 60);
        SetCellNumber(row, kB, 40);
        SetCellNumber(row, kCurve, 6);
        ++row;
    }
    RecountRows();
}

std::vector<std::string> SampleGrid::Times() const {
    std::vector<std::string> times;
    for (unsigned r = 1; r <= RowCount(); ++r) times.push_back(Cell(r, kTime)->value);
    return times;
}

void SampleGrid::SetupRowStyles(unsigned first, unsigned last) {
    // Decimals by column number, from kTime at index 1; index 0 is not read.
    static const int decimals[] = {0, 2, 2, 1, 1, 0};
    for (unsigned r = first; r <= last; ++r) {
        for (unsigned c = kTime; c <= kCurve; ++c) {
            CellFormat format;
            format.numeric = true;
            format.decimals = decimals[c];
            SetCellFormat(r, c, format);
            SetCellEnabled(r, c, false, kGreyText);
        }
    }
}

// Copies the text of the cell above: below a flow of 1.5 a new cell starts with that same text.
// Row 1 has only the header above it, so it starts with "0".
std::string SampleGrid::DefaultCellValue(unsigned row, unsigned column) {
    const GridCell* above = row > 1 ? Cell(row - 1, column) : nullptr;
    return above ? above->value : "0";
}

bool SampleGrid::ValidateTable(bool forgetUndo) {
    if (forgetUndo) ForgetUndo();
    SortTable(kTime);
    return true;
}

// An empty key would not compare as a number, so it is replaced by a huge one that puts the cell
// behind the filled ones.
std::string SampleGrid::GetCellSortKey(unsigned row, unsigned column) {
    std::string key = GridCore::GetCellSortKey(row, column);
    return key.empty() ? "3.402823466e+38F" : key;
}

bool SampleGrid::IsCommandEnabled(unsigned command) {
    const unsigned row = ClickedRow();
    const bool filled = row >= 1 && row <= RowCount();
    // With three filled rows, row 4 passes here but not as `filled`: a row can be inserted or
    // pasted there, but not cut or copied.
    const bool rowOrNext = row >= 1 && row <= RowCount() + 1;
    switch (command) {
        case kSortByTimeCommand:
            return RowCount() > 1;
        case kClearTableCommand:
            return RowCount() > 0;
        case kInsertRowCommand:
            return rowOrNext && SelectedRowCount() == 0 && RowCount() < MaxRows();
        case kDeleteRowsCommand:
        case kCutRowsCommand:
        case kCopyRowsCommand:
        case kCopyFieldCommand:
            return filled;
        case kPasteRowsCommand:
            // The whole clipboard must fit: with 8 rows at most and 6 filled, two rows can be
            // pasted and three can't.
            return rowOrNext && ClipboardRowCount() > 0 &&
                   RowCount() + ClipboardRowCount() <= MaxRows();
        case kRepeatFieldCommand:
            return row < RowCount();
        default:
            return false;
    }
}
