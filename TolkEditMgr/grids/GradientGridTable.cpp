// Loading the gradient grid from the module's gradient table and saving it
// back, row by row in table order.
#include "TolkEditMgr/grids/GradientGrid.h"
#include "TolkXML/MethodTables.h"
#include "TolkXML/TamberComposition.h"

namespace {

// Flows below this show as 0 in a two-solvent grid.
constexpr float kSmallestFlow = 0.00005f;

// Compares the table's cell of the row with the grid's value and, unless
// checkOnly, writes the value. The column forgets what it read first: it
// skips a write of the value it read last, and an empty cell reads as 0.
template <class Column, class Value>
void SaveCell(Column& column, int row, Value value, bool checkOnly, bool& differs) {
    // The comparison comes before the write, so `differs` tells how the table stood beforehand
    // even when saving. The flag is only ever raised, which lets one variable collect the result
    // of a whole row.
    auto cell = column[row];
    if (cell.Compare(value) != 0) differs = true;
    if (checkOnly) return;
    column.ResetValue();
    cell = value;
}

}  // namespace

void GradientGrid::ClearGrid() {
    ClearValues({1, 1, RowTotal(), m_columnCount});
    SetRowCount(0);
    // Restyling disables all data cells, so row 1 has to be enabled afterwards for the empty grid
    // to take input.
    SetupRowStyles(1, MaxRows());
    EnableRow(1);
}

// Only the next row is accepted: with 3 filled rows, table row 3 becomes grid row 4, and any other
// row gives 0. Zero can mean failure because data rows start at 1. Success already raises the row
// count, so callers test the table row first.
unsigned GradientGrid::StartLoadedRow(int row) {
    if (row < 0 || unsigned(row) != RowCount() || RowCount() >= MaxRows()) return 0;
    SetRowCount(RowCount() + 1);
    return unsigned(row) + 1;
}

void GradientGrid::SetInitialOrNumber(unsigned row, unsigned column, float value) {
    // The table's own time and curve are not shown in row 1. Saving reads "Initial" as 0, so both
    // are written back as 0.
    if (row == 1) {
        SetCellValue(row, column, "Initial");
    } else {
        SetLoadedNumber(row, column, value);
    }
}

bool GradientGrid::AppendRowValues(int row, float time, float flow, float compositionB, int curve,
                                   bool grey) {
    const unsigned g = StartLoadedRow(row);
    if (!g) return false;
    SetInitialOrNumber(g, 1, time);
    SetLoadedNumber(g, 2, flow);
    // %A is worked out, not read: a %B of 25.5 gives 74.5. SetNumber rounds the difference to the
    // column's decimals, while %B keeps the value from the table.
    SetNumber(g, 3, 100.0 - compositionB);
    SetLoadedNumber(g, 4, compositionB);
    SetInitialOrNumber(g, 5, float(curve));
    SetRowGreyed(g, grey);
    // The row after the new one is the next to be typed into, so it gets the same state. After the
    // last possible row, SetRowGreyed ignores the call.
    SetRowGreyed(g + 1, grey);
    return true;
}

bool GradientGrid::LoadRow(int row, ZolanGradient* table) {
    if (!table || !table->IsValidRow(row)) return false;
    float flow = table->Flow[row];
    // A flow of 0.00004 is loaded as 0, so a later SaveRow compares and writes 0 for it.
    if (flow < kSmallestFlow) flow = 0;
    return AppendRowValues(row, table->Time[row], flow, table->CompositionB[row], table->Curve[row],
                           false);
}

bool GradientGrid::LoadTamberRow(int row, TamberGradient* table) {
    if (!table || !table->IsValidRow(row)) return false;
    const unsigned g = StartLoadedRow(row);
    if (!g) return false;
    SetInitialOrNumber(g, 1, table->Time[row]);
    SetLoadedNumber(g, 2, table->Flow[row]);
    const int b = table->CompositionB[row];
    const int c = table->CompositionC[row];
    const int d = table->CompositionD[row];
    // The table holds only %B, %C and %D, so %A is computed from the three whole numbers.
    SetLoadedNumber(g, 3, float(TamberPercentA(b, c, d)));
    SetLoadedNumber(g, 4, float(b));
    SetLoadedNumber(g, 5, float(c));
    SetLoadedNumber(g, 6, float(d));
    SetInitialOrNumber(g, 7, float(int(table->Curve[row])));
    SetRowGreyed(g, false);
    SetRowGreyed(g + 1, false);
    return true;
}

// Table row n is grid row n + 1. Column 3 is passed over because %A follows from %B. False stands
// for both an unchanged row and a row that could not be had, so callers cannot tell the two apart
// from the result.
bool GradientGrid::SaveRow(int row, ZolanGradient* table, bool checkOnly) {
    if (!table || !table->RowExists(row)) return false;
    const unsigned g = unsigned(row) + 1;
    float time = 0;
    float flow = 0;
    float compositionB = 0;
    int curve = 0;
    GetCellFloat(g, 1, time, "Initial", 0);
    GetCellFloat(g, 2, flow);
    GetCellFloat(g, 4, compositionB);
    GetCellInt(g, 5, curve, "Initial", 0);
    bool differs = false;
    SaveCell(table->Time, row, time, checkOnly, differs);
    SaveCell(table->Flow, row, flow, checkOnly, differs);
    SaveCell(table->CompositionB, row, compositionB, checkOnly, differs);
    SaveCell(table->Curve, row, curve, checkOnly, differs);
    return differs;
}

bool GradientGrid::SaveTamberRow(int row, TamberGradient* table, bool checkOnly) {
    if (!table || !table->RowExists(row)) return false;
    const unsigned g = unsigned(row) + 1;
    float time = 0;
    float flow = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    int curve = 0;
    GetCellFloat(g, 1, time, "Initial", 0);
    GetCellFloat(g, 2, flow);
    // The percentages are read as whole numbers, matching the 0 decimals this kind shows. %A in
    // column 3 is not read, as the table has no place for it.
    GetCellInt(g, 4, b);
    GetCellInt(g, 5, c);
    GetCellInt(g, 6, d);
    GetCellInt(g, 7, curve, "Initial", 0);
    bool differs = false;
    SaveCell(table->Time, row, time, checkOnly, differs);
    SaveCell(table->Flow, row, flow, checkOnly, differs);
    SaveCell(table->CompositionB, row, b, checkOnly, differs);
    SaveCell(table->CompositionC, row, c, checkOnly, differs);
    SaveCell(table->CompositionD, row, d, checkOnly, differs);
    SaveCell(table->Curve, row, curve, checkOnly, differs);
    return differs;
}
