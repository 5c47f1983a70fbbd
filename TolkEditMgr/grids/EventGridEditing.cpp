// The event grid while the user edits it: typing and checking cells,
// starting a row in the first empty row, the current-cell check when the
// page is left, the context-menu rules and commands, and the keys.
#include <cctype>

#include "Platform/ui/MessageBox.h"
#include "TolkEditMgr/grids/EventGrid.h"
#include "TolkXML/MethodTables.h"

// Called for every change in a cell's editor and by PasteField, before the new text is in the
// cell: it adjusts the cells that depend on the text but does not store the text itself. Rows
// count from 1, and a row outside 1..MaxRows() is ignored.
void EventGrid::CellModified(unsigned row, unsigned column, const std::string& text,
                             bool throughControl) {
    if (row < 1 || row > MaxRows()) return;
    if (column == kEventColumn) {
        // The new text is handed over because the Event cell still holds the old one at this
        // point.
        SetActionCell(row, &text);
        if (FourColumns()) SetParameterCell(row, ActionKind::On);
    } else if (column == kActionColumn && FourColumns()) {
        // The parameter starts again at 0 only when SetParameterCell answers true for the new
        // action.
        if (SetParameterCell(row, ActionKindOf(text))) SetCellNumber(row, kParameterColumn, 0);
    }
    // With 3 rows, the first character typed in row 4 starts that row. The next one finds
    // RowCount() at 4 and no longer matches, so a row is started once.
    if (row == RowCount() + 1) StartRow(row, column, throughControl);
}

// Turns the empty row below the data into a counted row and fills the cells other than the edited
// one. Row 1 has nothing above it and gets fixed values; a later row copies the row above.
void EventGrid::StartRow(unsigned row, unsigned column, bool throughControl) {
    SetRowCount(RowCount() + 1);
    // A choice made in the row's own Event or Action control stays.
    const bool keepChoice = throughControl && (column == kEventColumn || column == kActionColumn);
    if (row == 1) {
        if (column != kTimeColumn) SetCellNumber(row, kTimeColumn, 1.0);
        if (!keepChoice) {
            const std::string first = "Switch 1";
            if (column != kEventColumn) SetCellValue(row, kEventColumn, first);
            if (column != kActionColumn) {
                SetActionCell(row, &first);
                SetCellValue(row, kActionColumn, "On");
            }
            if (FourColumns() && column != kParameterColumn) SetParameterCell(row, ActionKind::On);
        }
    } else {
        if (column != kTimeColumn) SetCellValue(row, kTimeColumn, CellValue(row - 1, kTimeColumn));
        if (!keepChoice) {
            if (column != kEventColumn) {
                SetCellValue(row, kEventColumn, CellValue(row - 1, kEventColumn));
            }
            if (column != kActionColumn) {
                SetCellValue(row, kActionColumn, CellValue(row - 1, kActionColumn));
                SetActionCell(row);
            }
            if (FourColumns() && column != kParameterColumn) {
                const std::string action = CellValue(row, kActionColumn);
                // The row above's parameter is copied only if SetParameterCell answers true for
                // the action now in the new row.
                if (SetParameterCell(row, ActionKindOf(action))) {
                    SetCellValue(row, kParameterColumn, CellValue(row - 1, kParameterColumn));
                }
            }
        }
    }
    // The started row is no longer the empty one, so the row after it takes over that role:
    // starting row 4 enables row 5.
    EnableRow(row + 1);
    AppendRow();
}

// Returns true for an accepted text; the warning is filled only on a refusal. It stores no value,
// but checking an event also sets up the row's Action cell for it. Without an event table, times
// and parameters pass unchecked.
bool EventGrid::ValidateCell(unsigned row, unsigned column, const std::string& text,
                             std::string& warning) {
    warning.clear();
    bool valid = true;
    switch (column) {
        case kTimeColumn:
            valid = !m_events || m_events->Time.IsValid(text.c_str(), &warning);
            break;
        case kEventColumn:
            SetActionCell(row, &text);
            break;
        case kActionColumn:
            // An action is judged against the event stored in the same row, so the event has to be
            // in its cell first.
            valid = IsValidAction(CellValue(row, kEventColumn), text, &warning, row);
            break;
        case kParameterColumn:
            valid =
                !FourColumns() || !m_events || m_events->Parameter2.IsValid(text.c_str(), &warning);
            break;
        default:
            // A column outside the four is refused with an empty warning.
            valid = false;
            break;
    }
    if (valid) warning.clear();
    return valid;
}

// A refused text never reaches the base class; its warning is kept in m_lastWarning instead of
// being shown here.
bool EventGrid::StoreEditedText(unsigned row, unsigned column, const std::string& text) {
    if (!ValidateCell(row, column, text, m_lastWarning)) return false;
    return TableGridModel::StoreEditedText(row, column, text);
}

// While an editor is open its text wins, because the cell still holds the value from before the
// edit. The row and column are then not looked at, so this only makes sense for the current cell.
std::string EventGrid::CurrentText(unsigned row, unsigned column) const {
    return m_editingText ? *m_editingText : CellValue(row, column);
}

// Answers true when there is nothing to check against: a row below the data, no method or no event
// table. Event and Action cells pass as well; only Time and Parameter are tested, first for being
// a number and then for their range.
bool EventGrid::CheckCurrentCell(unsigned row, unsigned column, const std::string& text,
                                 std::string& message) {
    message.clear();
    if (row > RowCount() || !m_method) return true;
    BindEventTable();
    if (!m_events) return true;
    std::string upper = text;
    // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte can be.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (column == kTimeColumn || column == kParameterColumn) {
        // A disabled Parameter cell (no pulse) is empty and saved as 0.
        const GridCell* cell = Cell(row, column);
        if (column == kParameterColumn && cell && !cell->enabled && upper.empty()) return true;
        std::string number = upper;
        if (!IsNumber(number)) {
            message = NotANumberMessage(column, row);
            return false;
        }
    }
    bool valid = true;
    if (column == kTimeColumn) {
        // Time is checked as text and the parameter as a parsed number, each by its own variable
        // in the event table.
        valid = m_events->Time.IsValid(upper.c_str(), &message);
    } else if (column == kParameterColumn) {
        float value = 0;
        ParseFloat(upper, value);
        valid = m_events->Parameter2.IsValid(value, &message);
    }
    if (valid) message.clear();
    return valid;
}

// False means the current cell was refused; its message has been shown and its row selected. A
// grid that is not shown passes at once and is not sorted.
bool EventGrid::ValidateTable(bool forgetUndo) {
    if (!m_windowShown) return true;
    unsigned row = 0;
    unsigned column = 0;
    std::string message;
    if (GetCurrentCell(row, column) &&
        !CheckCurrentCell(row, column, CurrentText(row, column), message)) {
        tolk::ShowMessageBox(message, "", tolk::MessageBoxIcon::Stop);
        SelectRows(row, row);
        return false;
    }
    if (forgetUndo) ForgetUndo();
    // Sorting waits until the check is over, so the row named in a message is still the one the
    // user sees.
    SortTable(kTimeColumn);
    return true;
}

// Row 0 means no row was clicked, and count + 1 is the empty row below the data. With 3 rows,
// inserting works on rows 1 to 4 but deleting only on rows 1 to 3.
bool EventGrid::IsCommandEnabled(unsigned command) {
    const unsigned row = ClickedRow();
    const unsigned count = RowCount();
    switch (command) {
        case kSortByTimeCommand:
            return count > 1;
        case kClearTableCommand:
            return count > 0;
        case kInsertRowCommand:
            return row != 0 && row <= count + 1 && SelectedRowCount() == 0 && count < MaxRows();
        case kDeleteRowsCommand:
        case kCutRowsCommand:
            return row != 0 && row <= count;
        case kCopyRowsCommand:
        case kCopyFieldCommand:
            return row <= count;
        case kPasteRowsCommand:
            // All the clipboard's rows must fit: with 98 rows and a limit of 100, two more can be
            // pasted but three cannot.
            return row != 0 && row <= count + 1 && ClipboardRowCount() > 0 &&
                   count + ClipboardRowCount() <= MaxRows();
        case kRepeatFieldCommand:
            // The last row has none below it to repeat into.
            return row < count;
        case kPasteFieldCommand:
            return row <= count && !m_clipboard->Text().empty() &&
                   ClickedColumn() == m_copiedColumn;
        default:
            return false;
    }
}

void EventGrid::RunCommand(unsigned command) {
    unsigned row = 0;
    unsigned column = 0;
    switch (command) {
        case kCopyFieldCommand:
            // The column is remembered along with the text, since PasteField only pastes into the
            // column the text came from.
            m_copiedColumn = ClickedColumn();
            if (GetCurrentCell(row, column)) m_clipboard->SetText(CellValue(row, column));
            break;
        case kRepeatFieldCommand:
            RepeatField();
            break;
        case kPasteFieldCommand:
            PasteField();
            break;
        default:
            TableGridModel::RunCommand(command);
            break;
    }
}

// Copies the current cell's stored value into the rows below it: from row 2 of 5 it fills rows 3,
// 4 and 5.
void EventGrid::RepeatField() {
    unsigned row = 0;
    unsigned column = 0;
    if (!GetCurrentCell(row, column) || column < kTimeColumn || column > LastDataColumn()) return;
    const std::string value = CellValue(row, column);
    float number = 0;
    const bool numeric = column == kTimeColumn || column == kParameterColumn;
    // A Time or Parameter value that parses is written as a number; one that does not is copied as
    // text.
    const bool hasNumber = numeric && ParseFloat(value, number);
    for (unsigned r = row + 1; r <= RowCount(); ++r) {
        if (column == kEventColumn) SetActionCell(r, &value);
        if (hasNumber) {
            SetCellNumber(r, column, number);
        } else {
            SetCellValue(r, column, value);
        }
    }
}

void EventGrid::PasteField() {
    unsigned row = 0;
    unsigned column = 0;
    std::string text;
    // The clicked, the current and the copied column must all agree, otherwise nothing is pasted.
    if (ClickedColumn() != m_copiedColumn || !GetCurrentCell(row, column) ||
        column != m_copiedColumn) {
        return;
    }
    text = m_clipboard->Text();
    if (text.empty()) return;
    // Whatever the clipboard holds now is checked as typed text: a refused
    // text leaves the cell as it was.
    std::string warning;
    if (!ValidateCell(row, column, text, warning)) {
        tolk::ShowMessageBox(warning, "", tolk::MessageBoxIcon::Warning);
        return;
    }
    // This runs before the value is written, so a paste into the empty row first starts that row.
    // StartRow leaves the pasted column alone, and the next line fills it.
    CellModified(row, column, text, false);
    SetCellValue(row, column, text);
}

// False means there is no current cell, and the view then falls back to its own cursor movement.
// At either end of the grid the result is still true although the cell stays put.
bool EventGrid::HandleKey(GridKey key) {
    unsigned row = 0;
    unsigned column = 0;
    if (!GetCurrentCell(row, column)) return false;
    // The empty row counts as reachable, so with 3 rows Tab can go on to row 4, but never past
    // MaxRows().
    const unsigned lastRow = std::min(MaxRows(), RowCount() + 1);
    const CellPosition to =
        KeyTarget(key, {row, column}, FirstDataColumn(), LastDataColumn(), lastRow);
    SetCurrentCell(to.row, to.column);
    return true;
}
