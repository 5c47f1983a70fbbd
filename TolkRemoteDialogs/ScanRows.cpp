/*
 * Turns instrument entries into rows of display text and sorts those rows.
 */
#include "TolkRemoteDialogs/ScanRows.h"

#include <algorithm>

#include "TolkRemote/InstrumentInfo.h"

std::string DisplayedInstrumentType(const std::string& name) {
    if (name == "Drevin Vordel") return "Ixtal Vordel";
    if (name == "Column/Rivok") return "Rivok";
    return name;
}

ScanRow MakeScanRow(const InstrumentInfo& instrument, int tableIndex) {
    ScanRow row;
    // The order must match ScanColumn, whose values index this array.
    row.texts = {DisplayedInstrumentType(instrument.name), instrument.serialNumber,
                 instrument.version, instrument.address};
    row.tableIndex = tableIndex;
    return row;
}

void SortScanRows(std::vector<ScanRow>& rows, ScanColumn column, bool ascending) {
    // std::string compares its bytes as unsigned characters.
    std::stable_sort(rows.begin(), rows.end(),
                     [column, ascending](const ScanRow& a, const ScanRow& b) {
                         // Compared as text, so "10" comes before "9".
                         const int order = a.Text(column).compare(b.Text(column));
                         // Both directions use a strict comparison, so equal rows keep their order
                         // in a descending sort too.
                         return ascending ? order < 0 : order > 0;
                     });
}
