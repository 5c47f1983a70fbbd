/*
 * Checks how table and list variables map to repeated elements of the document: the queries they
 * build, the row count they keep, appending and removing rows, and what they take from the schema.
 * The variables are constructed on the fixture's document first; Load then brings in the document
 * and schema and binds them, so types and limits are known only afterwards. Counts are read once
 * and kept, which is why the tests change the document behind the table's back and then ask with
 * and without a recount.
 */
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkCommon/xml/HalvorXmlStringList.h"
#include "TolkCommon/xml/HalvorXmlTable.h"

namespace {

// A gradient table: its row type is a named type of the schema.
class GradientTable : public HalvorXmlTable {
public:
    // Each column receives the table as its last argument. That makes its path run through
    // GradientTable/GradientRow and lets an index on the column select the cell of one row.
    GradientTable(HalvorXmlDocument* document, const char* module)
        : HalvorXmlTable(document, module, "GradientRow", "GradientTable"),
          time(document, module, "Time", this),
          flow(document, module, "Flow", this),
          steps(document, module, "Steps", this) {}
    HalvorXmlFloat time;
    HalvorXmlFloat flow;
    HalvorXmlInt steps;
};

// An event table: its row type is declared inline.
class EventTable : public HalvorXmlTable {
public:
    explicit EventTable(HalvorXmlDocument* document)
        : HalvorXmlTable(document, "Pump", "EventRow", "EventTable"),
          time(document, "Pump", "Time", this),
          count(document, "Pump", "Count", this) {}
    HalvorXmlFloat time;
    HalvorXmlInt count;
};

using HalvorXmlTableTest = XmlVariableTest;

TEST_F(HalvorXmlTableTest, QueriesAddressCellsAndRowsAcrossTheSelection) {
    GradientTable pump(&m_document, "Pump");
    GradientTable bare(&m_document, "");
    struct Case {
        GradientTable& table;
        const char* column;
        int row;
        const char* query;
    } cases[] = {
        {pump, "Flow", 0, "(//Pump/GradientTable/GradientRow/Flow)[1]"},
        {pump, nullptr, 4, "(//Pump/GradientTable/GradientRow)[5]"},
        {bare, "Flow", 0, "(//GradientTable/GradientRow/Flow)[1]"},
        {bare, nullptr, 1, "(//GradientTable/GradientRow)[2]"},
    };
    // Rows count from 0 and XPath positions from 1, so row 4 becomes [5]. The parentheses matter:
    // they number the cells across the whole selection, whereas GradientRow/Flow[2] would ask for
    // a second Flow inside a single row.
    for (const auto& c : cases) {
        // The old text must be replaced; a builder that appended to it would fail the comparison.
        CComBSTR query("old");
        c.table.BuildTableQuery(c.column, c.row, query);
        EXPECT_EQ(query.ToUtf8(), c.query);
    }
    // Indexing a column points it at the row's cell.
    Load();
    // The index is used for its side effect alone: it moves the column to the second row, and
    // CurrentValue below then reads that cell.
    static_cast<void>(pump.flow[1]);
    EXPECT_EQ(pump.flow.XPath().ToUtf8(), "(//Pump/GradientTable/GradientRow/Flow)[2]");
    EXPECT_FLOAT_EQ(pump.flow.CurrentValue(), 2.0f);
}

TEST_F(HalvorXmlTableTest, RowCountIsKeptBetweenCalls) {
    GradientTable table(&m_document, "Pump");
    Load();
    EXPECT_EQ(table.GetMaxRows(), HalvorXmlTable::kDefaultMaxRows);
    EXPECT_EQ(table.GetRowCount(false, nullptr), 2);
    SetText("//Pump/GradientTable", "");  // a change the table does not see
    EXPECT_EQ(table.GetRowCount(false, nullptr), 2);
    // Passing true drops the kept count of 2 and counts in the document again.
    EXPECT_EQ(table.GetRowCount(true, nullptr), 0);
    std::string everyRow = "//GradientRow";
    EXPECT_EQ(table.GetRowCount(true, &everyRow), 0);
}

TEST_F(HalvorXmlTableTest, AppendRowWritesTheLaidOutRowAndCountsIt) {
    GradientTable table(&m_document, "Pump");
    Load();
    table.RemoveAll(nullptr);
    // Asking here makes the count known before the append. AppendRow then has to raise it itself,
    // since the next call with false answers from the kept value.
    EXPECT_EQ(table.GetRowCount(false, nullptr), 0);
    ASSERT_TRUE(table.AppendRow(false, nullptr));
    EXPECT_EQ(table.GetRowCount(false, nullptr), 1);
    // The new row brings its own layout: a line break and three tabs before the row, four tabs
    // before each cell, and nothing between the row and the closing tag of the table.
    EXPECT_EQ(Xml("//Pump/GradientTable"),
              "<GradientTable>\n\t\t\t<GradientRow>\n\t\t\t\t<Time/>\n\t\t\t\t<Flow/>\n\t\t\t\t"
              "<Steps/>\n\t\t\t</GradientRow></GradientTable>");
    // Removing the rows leaves the layout text between them.
    table.RemoveAll(nullptr);
    EXPECT_EQ(Xml("//Pump/GradientTable"), "<GradientTable>\n\t\t\t</GradientTable>");
    EXPECT_EQ(table.GetRowCount(true, nullptr), 0);
}

TEST_F(HalvorXmlTableTest, AppendRowBeforeCountingLeavesTheCountToTheNextCall) {
    GradientTable table(&m_document, "Pump");
    Load();
    // No count is known yet, so the append must not store one: a stored 1 would hide the two rows
    // the document already has. The next call counts 2 + 1 = 3.
    ASSERT_TRUE(table.AppendRow(false, nullptr));
    EXPECT_EQ(table.GetRowCount(false, nullptr), 3);
}

TEST_F(HalvorXmlTableTest, RowExistsAppendsOnlyTheRowJustPastTheEnd) {
    GradientTable table(&m_document, "Pump");
    Load();
    EXPECT_FALSE(table.IsValidRow(-1));
    EXPECT_TRUE(table.IsValidRow(1));
    EXPECT_FALSE(table.IsValidRow(2));
    // With rows 0 and 1 present, row 3 would leave a gap, so it is refused and nothing is added.
    // Row 2 is the next free one: it is appended and then reported as existing. Asking for row 1
    // afterwards finds it and adds nothing.
    EXPECT_FALSE(table.RowExists(3));
    EXPECT_EQ(table.GetRowCount(true, nullptr), 2);
    EXPECT_TRUE(table.RowExists(2));
    EXPECT_EQ(table.GetRowCount(true, nullptr), 3);
    EXPECT_TRUE(table.RowExists(1));
    EXPECT_EQ(table.GetRowCount(true, nullptr), 3);
}

TEST_F(HalvorXmlTableTest, MissingTableElementChangesNothing) {
    GradientTable table(&m_document, "Organizer");
    Load();
    EXPECT_EQ(table.GetRowCount(false, nullptr), 0);
    EXPECT_FALSE(table.AppendRow(false, nullptr));
    table.RemoveAll(nullptr);
    // Row 0 is just past the end of an empty table, but there is no table element to append it to,
    // so the answer is false.
    EXPECT_FALSE(table.RowExists(0));
    // The text of the two rows run together: 0.00, 1.00, 1 and then 5.00, 2.00, 2.
    EXPECT_EQ(Text("//GradientTable"), "0.001.0015.002.002");  // the other module's table is intact
}

TEST_F(HalvorXmlTableTest, SchemaBindingFindsTheFormAndTypesTheColumns) {
    GradientTable gradient(&m_document, "Pump");
    EventTable events(&m_document);
    Load();
    EXPECT_EQ(gradient.Form(), HalvorXmlTable::NamedTableType);
    EXPECT_EQ(gradient.TypeName(), "GradientTableType");
    EXPECT_EQ(gradient.time.TypeName(), "TimeType");
    EXPECT_EQ(gradient.flow.TypeName(), "FlowType");
    EXPECT_FLOAT_EQ(gradient.flow.MaxValue(), 10.0f);
    EXPECT_EQ(gradient.steps.MaxValue(), 10);
    EXPECT_EQ(events.Form(), HalvorXmlTable::InlineRowType);
    // A row type declared inline has no name to report, yet its columns still resolve to the named
    // types below.
    EXPECT_EQ(events.TypeName(), "");
    EXPECT_EQ(events.time.TypeName(), "TimeType");
    EXPECT_EQ(events.count.TypeName(), "CountType");
}

TEST_F(HalvorXmlTableTest, ResetReadsTheRowLimitFromMaxOccurs) {
    GradientTable gradient(&m_document, "Pump");
    EventTable events(&m_document);
    Load();
    // A limit set by hand does not survive Reset, which puts the schema's 20 in its place.
    gradient.SetMaxRows(5);
    gradient.Reset(nullptr);
    EXPECT_EQ(gradient.GetMaxRows(), 20);
    events.Reset(nullptr);  // "unbounded"
    EXPECT_EQ(events.GetMaxRows(), HalvorXmlTable::kDefaultMaxRows);
    // A query handed to Reset is read instead of the table's own maxOccurs. Pointing it at
    // minOccurs gives 1, a value that tells the two apart.
    std::string minOccurs = "//xsd:element[@name='GradientRow']/@minOccurs";
    gradient.Reset(&minOccurs);
    EXPECT_EQ(gradient.GetMaxRows(), 1);
}

TEST_F(HalvorXmlTableTest, InitializeForgetsTheCountButKeepsTheBinding) {
    GradientTable table(&m_document, "Pump");
    Load();
    EXPECT_EQ(table.GetRowCount(false, nullptr), 2);
    table.SetMaxRows(3);
    // The table already has a document and names, so the null document and the new names are not
    // taken over. What was learned since is dropped: the row limit, the form read from the schema
    // and the kept count.
    table.Initialize(nullptr, "Other", "OtherRow", "GradientTable", nullptr);
    EXPECT_EQ(table.GetMaxRows(), HalvorXmlTable::kDefaultMaxRows);
    EXPECT_EQ(table.ModuleName(), "Pump");
    EXPECT_EQ(table.VariableName(), "GradientRow");
    EXPECT_EQ(table.Form(), HalvorXmlTable::InlineRowType);
    SetText("//Pump/GradientTable", "");
    EXPECT_EQ(table.GetRowCount(false, nullptr), 0);  // counted again
}

// A string list: the items are text elements of one name.
TEST_F(XmlVariableTest, StringListCountsAppendsAndRemovesItems) {
    HalvorXmlStringList notes(&m_document, "Pump", "Note", "Notes");
    HalvorXmlStringList bare(&m_document, nullptr, "Note", "Notes");
    HalvorXmlStringList unknown(&m_document, "Pump", "Line", "Lines");
    // Until the load the list has its starting limit. Binding replaces it with the schema's 12, or
    // with the default when the schema does not know the list, as for "Lines".
    EXPECT_EQ(notes.GetMaxCount(), HalvorXmlStringList::kNewMaxCount);
    Load();
    CComBSTR query;
    notes.BuildListQuery(nullptr, 2, query);
    EXPECT_EQ(query.ToUtf8(), "(//Pump/Notes/Note)[3]");
    // The first argument leaves no trace in the query, which is built from the list's own names.
    // Index 2 becomes position [3], as for table rows.
    bare.BuildListQuery("ignored", 2, query);
    EXPECT_EQ(query.ToUtf8(), "(//Notes/Note)[3]");

    EXPECT_EQ(notes.TypeName(), "NoteListType");
    EXPECT_EQ(notes.GetMaxCount(), 12);  // Reset ran with the load, after the binding
    EXPECT_EQ(unknown.GetMaxCount(), HalvorXmlStringList::kDefaultMaxCount);

    EXPECT_FALSE(notes.IsValidIndex(-1));
    EXPECT_EQ(notes.GetCount(false), 2);
    // The list follows the rule of the table rows: with two items, index 3 is refused, while index
    // 2 is the next free one and is appended by the question itself.
    EXPECT_FALSE(notes.Exists(3));
    EXPECT_TRUE(notes.Exists(2));
    EXPECT_EQ(Text("(//Pump/Notes/Note)[3]"), "(empty)");
    EXPECT_EQ(notes.GetCount(true), 3);

    notes.RemoveAll();
    EXPECT_EQ(notes.GetCount(false), 0);
    EXPECT_TRUE(notes.AppendString("third", false));
    EXPECT_EQ(notes.GetCount(false), 1);
    EXPECT_EQ(Xml("//Pump/Notes"), "<Notes>\n\t\t\t\n\t\t\t<Note>third</Note></Notes>");
    // Without a Lines element there is nowhere to put the item, so appending fails, and removing
    // and counting do nothing and give 0.
    EXPECT_FALSE(unknown.AppendString("x", false));
    unknown.RemoveAll();
    EXPECT_EQ(unknown.GetCount(false), 0);
}

}  // namespace
