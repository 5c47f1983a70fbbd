// HalvorXmlTable: the rows of a table element of a module. In the document
// the module element holds the table element, which holds one row element per
// row, which holds one element per column:
//
//   <M> <T> <R> <C1/> <C2/> </R> <R> ... </R> </T> </M>
//
// The table is a variable whose module name is M and whose element name is
// the row name R; its columns are typed variables made with the table as
// their table, each addressing one cell through BuildTableQuery. Rows are
// numbered from 0. The table counts, appends and removes rows directly in
// the document and remembers the count between calls.
//
// Ownership: the columns are not owned; they must outlive the table's use.
#pragma once

#include <string>
#include <vector>

#include "TolkCommon/xml/HalvorXmlVariable.h"

class HalvorXmlTable : public HalvorXmlVariable {
public:
    // Where the schema declares the row type.
    enum TableForm : int32_t {
        // Inline, inside the declaration of the table element.
        InlineRowType = 0,
        // Inside a named complex type that is the table element's type.
        NamedTableType = 1,
    };

    // The row limit when the schema gives none.
    static constexpr int kDefaultMaxRows = 48;

    ~HalvorXmlTable() override;
    HalvorXmlTable(const HalvorXmlTable&) = delete;
    HalvorXmlTable& operator=(const HalvorXmlTable&) = delete;

    // Forgets the current row and the count and sets the row limit back to
    // 48 and the table name; the binding (document, module, row name) stays
    // as it is, the other arguments are not used.
    void Initialize(HalvorXmlDocument* document, const char* module, const char* rowName,
                    const char* tableName, HalvorXmlTable* table);

    std::string& TableName() { return m_strTableName; }
    TableForm Form() const { return m_eForm; }
    int GetMaxRows() const { return m_nMaxRows; }
    void SetMaxRows(int rows) { m_nMaxRows = rows; }

    // `query` becomes the XPath of the cell of `column` in `row`,
    // (//M/T/R/C)[row + 1], or of the row itself when `column` is null,
    // (//M/T/R)[row + 1]; without a module name the M part is left out.
    void BuildTableQuery(const char* column, int row, CComBSTR& query);

    // In the following, a non-null `query` is an XPath used instead of the
    // one the table builds.

    // The number of rows: counted in the document when `refresh` is true or
    // nothing was counted yet, else the count kept. DOM errors reach the
    // caller.
    virtual int GetRowCount(bool refresh, std::string* query);
    // Removes every row element (other children such as whitespace stay);
    // the count becomes 0. Nothing happens without the table element.
    virtual void RemoveAll(std::string* query);
    // Appends a row with an empty element for every column, laid out with
    // line feeds and tabs; false, and no row, when that fails. `flag` is
    // not used.
    virtual bool AppendRow(bool flag, std::string* query);
    // Forgets the current row and the count, then reads the row limit from
    // the schema's maxOccurs of the row element (48 when it gives none or
    // "unbounded"). `query` is used only for the named-type form.
    virtual void Reset(std::string* query);
    using HalvorXmlVariable::Reset;

    // Finds the table's form and type, then binds every column in order;
    // false at the first column that fails (the later ones stay unbound).
    bool InitializeFromSchema() override;
    // Resets the value of every column.
    void ResetValue() override;

    // A row of 0 or more: whether it is below the row count. A negative
    // row: whether the table's current row is.
    bool IsValidRow(int row);
    // Whether the row is valid; the row just past the last one is appended
    // first. Never appends more than one row.
    bool RowExists(int row);

protected:
    HalvorXmlTable(HalvorXmlDocument* document, const char* module, const char* rowName,
                   const char* tableName);
    HalvorXmlTable();

private:
    friend class HalvorXmlVariable;  // columns register themselves
    void AddColumn(HalvorXmlVariable* column) { m_Columns.push_back(column); }
    // "//M//T" or "//T": the table element.
    std::string TableElementQuery() const;

    std::string m_strTableName;
    int m_nCurrentRow = -1;
    int m_nMaxRows = kDefaultMaxRows;
    int m_nRowCount = -1;
    TableForm m_eForm = InlineRowType;
    std::vector<HalvorXmlVariable*> m_Columns;
};
