// The rows of the search dialog's instrument list, without a window: one
// record per row with the texts of its four columns and the index of the
// table entry it stands for, and their order. Sorting moves whole records,
// so a row names the same instrument in any order.
#pragma once

#include <array>
#include <string>
#include <vector>

struct InstrumentInfo;

// The list's columns, in their order.
enum class ScanColumn { InstrumentType = 0, SerialNumber = 1, Version = 2, Address = 3 };
inline constexpr int kScanColumnCount = 4;

struct ScanRow {
    // The text of each column.
    std::array<std::string, kScanColumnCount> texts;
    // The entry of Remote's instrument table the row stands for.
    int tableIndex = -1;

    const std::string& Text(ScanColumn column) const { return texts[static_cast<int>(column)]; }
};

// The type text the list shows for an instrument's name: "Drevin Vordel"
// shows as "Ixtal Vordel", "Column/Rivok" as "Rivok", any other as it is.
std::string DisplayedInstrumentType(const std::string& name);

// The row of the table entry `tableIndex`.
ScanRow MakeScanRow(const InstrumentInfo& instrument, int tableIndex);

// Orders the rows by the column's text, compared byte by byte; rows with
// equal texts keep their order.
void SortScanRows(std::vector<ScanRow>& rows, ScanColumn column, bool ascending);
