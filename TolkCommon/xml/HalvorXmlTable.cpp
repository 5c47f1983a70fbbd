/*
 * Manages the rows of one table element and the column variables that stand for its cells.
 * InitializeFromSchema finds out whether the table has a named type or an inline one, and Reset
 * needs that form to pick the query for the row limit, so it has to run afterwards. m_nRowCount
 * keeps the number of rows, with -1 for "not counted yet"; AppendRow and RemoveAll keep it in
 * step, while changes made elsewhere need GetRowCount with `refresh` set.
 */
#include "TolkCommon/xml/HalvorXmlTable.h"

#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/RowElements.h"
#include "TolkCommon/xml/SchemaQuery.h"

using tolk::XPathLiteral;

HalvorXmlTable::HalvorXmlTable(HalvorXmlDocument* document, const char* module, const char* rowName,
                               const char* tableName)
    : HalvorXmlVariable(document, module, rowName, VT_ARRAY, nullptr),
      m_strTableName(tableName ? tableName : "") {}

HalvorXmlTable::HalvorXmlTable() = default;

HalvorXmlTable::~HalvorXmlTable() = default;

void HalvorXmlTable::Initialize(HalvorXmlDocument*, const char*, const char*, const char* tableName,
                                HalvorXmlTable*) {
    m_nCurrentRow = -1;
    m_nMaxRows = kDefaultMaxRows;
    m_nRowCount = -1;
    m_strTableName = tableName ? tableName : "";
    m_eForm = InlineRowType;
}

std::string HalvorXmlTable::TableElementQuery() const {
    return m_strModuleName.empty() ? "//" + m_strTableName
                                   : "//" + m_strModuleName + "//" + m_strTableName;
}

void HalvorXmlTable::BuildTableQuery(const char* column, int row, CComBSTR& query) {
    std::string rows = m_strModuleName.empty() ? "//" : "//" + m_strModuleName + "/";
    rows += m_strTableName + "/" + m_strVariableName;
    // The position is applied to the whole path, so it picks the nth such cell in the document,
    // not the cell of the nth row. The two agree only while every row has exactly one cell per
    // column: if row 0 lacked the cell, asking for row 1 would find the cell of row 2.
    if (column) rows += std::string("/") + column;
    query = tolk::NthQuery(rows, row);
}

int HalvorXmlTable::GetRowCount(bool refresh, std::string* query) {
    // A kept count is returned whatever `query` says, and a count made with `query` is kept for
    // later calls without one.
    if (!refresh && m_nRowCount != -1) return m_nRowCount;
    std::string rows = query ? *query : TableElementQuery() + "/" + m_strVariableName;
    m_nRowCount = static_cast<int>(DocumentDom().SelectNodes(rows).size());
    return m_nRowCount;
}

void HalvorXmlTable::RemoveAll(std::string* query) {
    tolk::XmlNode table = DocumentDom().SelectSingleNode(query ? *query : TableElementQuery());
    if (!table) return;
    tolk::RemoveChildrenNamed(table, m_strVariableName);
    m_nRowCount = 0;
}

bool HalvorXmlTable::AppendRow(bool, std::string* query) {
    try {
        tolk::XmlDocument dom = DocumentDom();
        tolk::XmlNode table = dom.SelectSingleNode(query ? *query : TableElementQuery());
        if (!table) return false;
        m_pDocument->AddCarriageReturn(table);
        m_pDocument->AddTabs(table, 3);
        tolk::XmlNode row = dom.CreateElement(m_strVariableName);
        if (!row) return false;
        m_pDocument->AddCarriageReturn(row);
        m_pDocument->AddTabs(row, 3);
        // Every column gets an empty cell, so that the positions BuildTableQuery relies on stay in
        // line with the rows.
        for (HalvorXmlVariable* column : m_Columns) {
            tolk::XmlNode cell = dom.CreateElement(column->VariableName());
            if (!cell) continue;
            m_pDocument->AddTabs(row, 1);
            row.AppendChild(cell);
            m_pDocument->AddCarriageReturn(row);
            // Three tabs here and one more before each cell put the cells four tabs deep; after
            // the last cell, the three tabs alone place the row's closing tag.
            m_pDocument->AddTabs(row, 3);
        }
        // The finished row is attached last, so an exception while it is being built leaves no
        // partial row in the table.
        table.AppendChild(row);
    } catch (...) {
        return false;
    }
    // An unknown count stays -1, so the next GetRowCount still counts the rows.
    if (m_nRowCount != -1) ++m_nRowCount;
    return true;
}

void HalvorXmlTable::Reset(std::string* query) {
    m_nCurrentRow = -1;
    m_nRowCount = -1;
    m_nMaxRows = kDefaultMaxRows;
    if (!m_pDocument) return;
    tolk::XmlDocument schema = SchemaDom();
    if (!schema) return;
    std::string maxOccurs;
    if (m_eForm == NamedTableType) {
        // A named type is looked up as a top-level definition by its name; only this form accepts
        // the caller's query.
        maxOccurs =
            query ? *query
                  : "//xsd:complexType[@name=" + XPathLiteral(m_strTypeName) +
                        "]/xsd:sequence/xsd:element[@name=" + XPathLiteral(m_strVariableName) +
                        "]/@maxOccurs";
    } else {
        // An inline type has no name, so the path goes through the table's own element instead.
        maxOccurs =
            "//xsd:element[@name=" + XPathLiteral(m_strTableName) +
            "]/xsd:complexType/xsd:sequence/xsd:element[@name=" + XPathLiteral(m_strVariableName) +
            "]/@maxOccurs";
    }
    m_nMaxRows = tolk::SchemaMaxOccurs(schema, maxOccurs, kDefaultMaxRows);
}

bool HalvorXmlTable::InitializeFromSchema() {
    // Inline is assumed until the schema names a type, and also holds without a schema.
    m_eForm = InlineRowType;
    if (tolk::XmlDocument schema = SchemaDom()) {
        if (auto type = ModuleChildType(schema, m_strTableName)) {
            m_strTypeName = *type;
            m_eForm = NamedTableType;
        }
    }
    for (HalvorXmlVariable* column : m_Columns) {
        try {
            // The first column that fails ends the binding; the columns after it are not
            // initialized.
            if (!column->InitializeFromSchema()) return false;
        } catch (...) {
            return false;
        }
    }
    return true;
}

void HalvorXmlTable::ResetValue() {
    for (HalvorXmlVariable* column : m_Columns) column->ResetValue();
}

bool HalvorXmlTable::IsValidRow(int row) {
    return tolk::IsValidPosition(row, m_nCurrentRow, GetRowCount(false, nullptr));
}

bool HalvorXmlTable::RowExists(int row) {
    if (IsValidRow(row)) return true;
    // IsValidRow has already filled m_nRowCount. With 2 rows, 0 and 1 exist, 2 is appended and 3
    // gives false, so rows can only be added one after another.
    return row == m_nRowCount && AppendRow(false, nullptr);
}
