// The row limit of a table of the method document, as the schema gives it.
#pragma once

#include "TolkCommon/xml/HalvorXmlTable.h"

// The schema's maxOccurs of the table's rows (48 when it gives none). A
// table takes its limit from the schema when it is reset, which also makes
// it count its rows again at the next GetRowCount; its rows stay.
inline int SchemaRowLimit(HalvorXmlTable& table) {
    table.Reset(nullptr);
    return table.GetMaxRows();
}
