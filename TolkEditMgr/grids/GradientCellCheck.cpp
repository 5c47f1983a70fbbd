// The gradient grid's check of one cell, the balancing of a row's
// composition and the storing of an edited text.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkEditMgr/grids/GradientGrid.h"

namespace {

// The total that the parts of a row's composition add up to.
constexpr int kWholeRow = 100;

// The text upper-cased and trimmed, a '.' written as the user's decimal
// character; true when it is a number, whose value is then in `value`.
bool ReadTypedNumber(const std::string& typed, std::string& text, double& value) {
    text = typed;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    const char point = HalvorXmlVariable::DecimalChar();
    // A typed '.' is thus accepted alongside the user's own decimal character.
    if (point != '.') std::replace(text.begin(), text.end(), '.', point);
    // On failure the upper-cased text is still handed back; CheckCell compares it with "INITIAL".
    if (!TableGridModel::IsNumber(text)) return false;
    float read = 0;
    TableGridModel::ParseFloat(text, read);
    value = read;
    return true;
}

}  // namespace

// Makes the four parts add up to 100 again while keeping the changed one (0 for a to 3 for d).
// Earlier parts stay if they leave room, and the next part takes the rest. The changed part must
// not exceed 100, or another would turn negative.
void GradientGrid::BalanceComposition(int changed, int& a, int& b, int& c, int& d) {
    switch (changed) {
        case 0:
            b = kWholeRow - a;
            c = 0;
            d = 0;
            break;
        case 1:
            // With a = 30 and b = 50, c becomes 20. With a = 60 and b = 50 there is no room, so a
            // drops to 50.
            if (kWholeRow - a >= b) {
                c = kWholeRow - a - b;
                d = 0;
            } else {
                a = kWholeRow - b;
                c = 0;
                d = 0;
            }
            break;
        case 2:
            // With a = 20, b = 30 and c = 40, d becomes 10. With c = 60 only 50 is free, so a
            // becomes 40 and b is emptied.
            if (kWholeRow - a - b >= c) {
                d = kWholeRow - a - b - c;
            } else {
                a = kWholeRow - c;
                b = 0;
                d = 0;
            }
            break;
        case 3:
            if (d != kWholeRow - a - b - c) {
                a = kWholeRow - d;
                b = 0;
                c = 0;
            }
            break;
        default:
            break;
    }
}

void GradientGrid::BalanceRow(unsigned row, unsigned column, double value) {
    // Outside this kind a row has two parts, and decimals survive: 37.5 gives the partner 62.5.
    if (m_kind != kTamber) {
        SetNumber(row, PartnerColumn(column), kWholeRow - value);
        return;
    }
    int parts[4] = {};
    for (unsigned i = 0; i < 4; ++i) GetCellInt(row, 3 + i, parts[i]);
    const unsigned changed = column - 3;
    // The new value comes from the argument because its cell is not written yet. The parts are
    // whole numbers here, so 33.7 counts as 33.
    parts[changed] = int(std::trunc(value));
    BalanceComposition(int(changed), parts[0], parts[1], parts[2], parts[3]);
    for (unsigned i = 0; i < 4; ++i) {
        if (i != changed) SetNumber(row, 3 + i, parts[i]);
    }
}

// True means refused, the reverse of the event grid's ValidateCell, and the message may be empty
// then. Accepting a composition value also rewrites the row's other parts, so this is more than a
// test.
bool GradientGrid::CheckCell(unsigned row, unsigned column, const std::string& typed,
                             std::string& message) {
    message.clear();
    if (row > RowCount()) return false;
    if (column < 1 || column > m_columnCount) return true;
    std::string text;
    double value = 0;
    if (!ReadTypedNumber(typed, text, value)) {
        // "Initial" is accepted in any case, but only in the cells that may hold it.
        if (!IsInitialCell(row, column) || text != "INITIAL") {
            message = std::string(ColumnName(column)) + " on row " + std::to_string(row) +
                      " is not a valid number.";
            return true;
        }
        value = 0;
    }
    HalvorXmlVariable* variable = ColumnVariable(column);
    bool valid = true;
    if (variable) {
        // The time as text: its variable knows "Initial" in any case.
        valid = ColumnKind(column) == GradientColumnKind::Time
                    ? variable->IsValid(text.c_str(), &message)
                    : variable->IsValid(float(value), &message);
    }
    if (!valid) return true;
    message.clear();
    // The limit protects the balancing from a part above the whole.
    if (IsComposition(column) && std::trunc(value) <= kWholeRow) BalanceRow(row, column, value);
    return false;
}

// The row is counted first because CheckCell refuses rows beyond RowCount(). The edited column is
// skipped; StoreEditedText writes it after the check.
void GradientGrid::FillAppendedRow(unsigned row, unsigned column) {
    SetRowCount(RowCount() + 1);
    for (unsigned c = 1; c <= m_columnCount; ++c) {
        if (c == column) continue;
        if (row == 1) {
            // The initial condition, all solvent A.
            if (IsInitialCell(row, c)) {
                SetCellValue(row, c, "Initial");
            } else {
                // Column 3 gets the full 100 and the other number cells 0.
                SetNumber(row, c, c == 3 ? kWholeRow : 0);
            }
            continue;
        }
        float value = 0;
        ParseFloat(DefaultCellValue(row, c), value);
        SetNumber(row, c, value);
    }
}

// Stores a typed text and returns whether it was accepted. A text in the row just below the data
// appends that row provisionally, so that the check can balance it like any other.
bool GradientGrid::StoreEditedText(unsigned row, unsigned column, const std::string& typed) {
    m_lastMessage.clear();
    if (row < 1 || row > RowCount() + 1 || row > MaxRows() || column < 1 ||
        column > m_columnCount) {
        return false;
    }
    const bool appending = row == RowCount() + 1;
    if (appending) FillAppendedRow(row, column);
    std::string message;
    if (CheckCell(row, column, typed, message)) {
        if (appending) {
            // A refused text takes the provisional row back: its values are cleared and the count
            // returns to what it was.
            ClearValues({row, 1, row, m_columnCount});
            SetRowCount(RowCount() - 1);
        }
        m_lastMessage = message;
        if (!message.empty()) {
            tolk::ShowMessageBox(message, tolk::LoadEditorString(1), tolk::MessageBoxIcon::Warning);
        }
        return false;
    }
    std::string text;
    double value = 0;
    if (ReadTypedNumber(typed, text, value)) {
        SetNumber(row, column, value);
    } else {
        // The check lets no other non-number through, so the word is stored in its standard
        // spelling however it was typed.
        SetCellValue(row, column, "Initial");
    }
    if (appending) {
        // Only an accepted row opens the next one for typing.
        SetRowGreyed(row + 1, false);
        AppendRow();
    }
    return true;
}
