// The row limit of a table of the method document, as the schema gives it,
// and the rows a transmitted method reads.
#pragma once

#include <algorithm>

#include "TolkCommon/xml/HalvorXmlTable.h"

// The schema's maxOccurs of the table's rows (48 when it gives none). A
// table takes its limit from the schema when it is reset, which also makes
// it count its rows again at the next GetRowCount; its rows stay.
inline int SchemaRowLimit(HalvorXmlTable& table) {
    table.Reset(nullptr);
    return table.GetMaxRows();
}

// The rows of the table counted anew, at most the schema's limit: rows past
// the limit belong to no valid method and are not read.
inline int RowsWithinSchemaLimit(HalvorXmlTable& table) {
    const int limit = SchemaRowLimit(table);
    return std::min(table.GetRowCount(true, nullptr), limit);
}
