/*
 * Sets up a pump module's gradient table as an editable grid and runs its field commands and table
 * check. AttachToPage picks the table, keeps pointers to its column variables and lays the grid
 * out again, because decimals and row limit depend on them. Layout maps the pump kind and a
 * 1-based column to header, name, width and column kind, and the rules for a column go by that
 * kind. Copying leaves two pieces of state, the clipboard text and its source column, and pasting
 * needs both. ValidateTable sorts only a table that passed its checks.
 */
#include "TolkEditMgr/grids/GradientGrid.h"

#include <charconv>
#include <cmath>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkEditMgr/grids/GridNumbers.h"
#include "TolkXML/ZolanMethod.h"

namespace {

// The rows a grid offers until its method's table says otherwise.
constexpr unsigned kRowsWithoutMethod = 16;

struct ColumnLayout {
    const char* header;
    const char* name;
    int width;
    GradientColumnKind kind;
};

constexpr ColumnLayout kTwoSolventColumns[] = {
    {"Time\n(min)", "Time", 60, GradientColumnKind::Time},
    {"Flow\n(mL/min)", "Flow", 60, GradientColumnKind::Flow},
    {"%A", "%A", 60, GradientColumnKind::Composition},
    {"%B", "%B", 60, GradientColumnKind::Composition},
    {"Curve", "Curve", 40, GradientColumnKind::Curve},
};

constexpr ColumnLayout kTamberColumns[] = {
    {"Time\n(min)", "Time", 60, GradientColumnKind::Time},
    {"Flow\n(mL/min)", "Flow", 60, GradientColumnKind::Flow},
    {"%A", "%A", 54, GradientColumnKind::Composition},
    {"%B", "%B", 54, GradientColumnKind::Composition},
    {"%C", "%C", 54, GradientColumnKind::Composition},
    {"%D", "%D", 54, GradientColumnKind::Composition},
    {"Curve", "Curve", 40, GradientColumnKind::Curve},
};

// Columns count from 1 here, as column 0 holds the row headers. The index is not checked, so
// callers keep it within 1 to m_columnCount.
const ColumnLayout& Layout(int kind, unsigned column) {
    return kind == GradientGrid::kTamber ? kTamberColumns[column - 1]
                                         : kTwoSolventColumns[column - 1];
}

}  // namespace

// The grid's own clipboard, used while no window gave it the system's.
class GradientGrid::OwnClipboard : public FieldClipboard {
public:
    std::string Text() const override { return m_text; }
    void SetText(const std::string& text) override { m_text = text; }

private:
    std::string m_text;
};

// m_clipboard is initialised from m_ownClipboard, so it has to stay declared after it. LayOut
// calls virtual methods; during construction these run as GradientGrid defines them, not as a
// derived class does.
GradientGrid::GradientGrid(int kind, int index)
    : TableGridModel(kRowsWithoutMethod),
      m_kind(kind),
      m_index(index),
      m_columnCount(kind == kTamber ? 7 : 5),
      m_ownClipboard(std::make_unique<OwnClipboard>()),
      m_clipboard(m_ownClipboard.get()) {
    SetDataColumns(1, m_columnCount);
    SetFirstRowFixed(true);
    LayOut();
}

// Defined here because the unique_ptr needs the complete OwnClipboard to delete it, and the header
// only declares that class.
GradientGrid::~GradientGrid() = default;

void GradientGrid::AttachToPage(EditorPage* page, ZolanMethod* method) {
    m_page = page;
    m_method = method;
    m_zolanTable = nullptr;
    m_tamberTable = nullptr;
    if (!method) return;
    HalvorXmlTable* table = nullptr;
    if (m_kind == kTamber) {
        if (TamberParameters* module = method->GetTamberModule(m_index, true)) {
            m_tamberTable = &module->Gradient;
            m_time = &module->Gradient.Time;
            m_flow = &module->Gradient.Flow;
            m_composition = &module->Gradient.CompositionB;
            m_curve = &module->Gradient.Curve;
            table = m_tamberTable;
        }
    } else {
        HalvorXmlDocumentModule* module = nullptr;
        if (m_kind == kIxtal) {
            IxtalParameters* ixtal = method->GetIxtalModule(m_index, true);
            m_zolanTable = ixtal ? &ixtal->Gradient : nullptr;
            module = ixtal;
        } else {
            FennickParameters* fennick = method->GetFennickModule(m_index, true);
            m_zolanTable = fennick ? &fennick->Gradient : nullptr;
            module = fennick;
        }
        if (module && m_zolanTable) {
            m_time = &m_zolanTable->Time;
            m_flow = &m_zolanTable->Flow;
            m_composition = &m_zolanTable->CompositionB;
            m_curve = &m_zolanTable->Curve;
            table = m_zolanTable;
        }
    }
    if (table) {
        // Reads the row limit (the schema's maxOccurs) into the table.
        table->Reset(nullptr);
        // The limit has to be set before LayOut, which styles rows up to MaxRows(). A limit of 0
        // or less keeps the current number of rows.
        if (table->GetMaxRows() > 0) SetMaxRows(unsigned(table->GetMaxRows()));
    }
    LayOut();
}

void GradientGrid::LayOut() {
    SetCellValue(0, 0, "");
    for (unsigned c = 1; c <= m_columnCount; ++c) {
        SetCellValue(0, c, Layout(m_kind, c).header);
        SetColumnWidth(c, Layout(m_kind, c).width);
    }
    // SetupRowStyles leaves every data cell disabled and grey, so the loop below must come after
    // it to open the filled rows and the one empty row used for appending.
    SetupRowStyles(1, MaxRows());
    InitializeGrid(MaxRows(), m_columnCount);
    for (unsigned r = 1; r <= RowCount() + 1; ++r) {
        EnableRow(r);
        SetRowGreyed(r, false);
    }
}

// A column out of range answers Curve, which gives it 0 decimals and keeps it from counting as a
// composition.
GradientColumnKind GradientGrid::ColumnKind(unsigned column) const {
    if (column < 1 || column > m_columnCount) return GradientColumnKind::Curve;
    return Layout(m_kind, column).kind;
}

const char* GradientGrid::ColumnName(unsigned column) const {
    if (column < 1 || column > m_columnCount) return "";
    return Layout(m_kind, column).name;
}

bool GradientGrid::IsComposition(unsigned column) const {
    return column >= 1 && column <= m_columnCount &&
           ColumnKind(column) == GradientColumnKind::Composition;
}

bool GradientGrid::IsInitialCell(unsigned row, unsigned column) const {
    return row == 1 && (column == 1 || column == m_columnCount);
}

int GradientGrid::Decimals(unsigned column) const {
    switch (ColumnKind(column)) {
        case GradientColumnKind::Curve:
            return 0;
        case GradientColumnKind::Time:
            return m_time ? m_time->Precision() : 1;
        case GradientColumnKind::Flow:
            return m_flow ? m_flow->Precision() : 1;
        case GradientColumnKind::Composition:
            if (!m_composition) return 1;
            // The Tamber percentages are whole numbers.
            return m_kind == kTamber ? 0 : m_zolanTable->CompositionB.Precision();
    }
    return 1;
}

// Rounds by scaling: with one decimal, 33.26 becomes 332.6, then 333, and is stored as 33.3.
// Halves round away from zero.
void GradientGrid::SetNumber(unsigned row, unsigned column, double value) {
    const double scale = std::pow(10.0, Decimals(column));
    SetCellNumber(row, column, std::round(value * scale) / scale);
}

// Writes the shortest text that reads back as the same float, so 0.1f shows as 0.1 and not as the
// longer digits it has as a double. The column's decimals are not applied, unlike in SetNumber.
// to_chars adds no terminating zero, hence the string built from the two pointers.
void GradientGrid::SetLoadedNumber(unsigned row, unsigned column, float value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    SetCellValue(row, column, error == std::errc() ? std::string(buffer, end) : std::string("0"));
}

HalvorXmlVariable* GradientGrid::ColumnVariable(unsigned column) const {
    switch (ColumnKind(column)) {
        case GradientColumnKind::Time:
            return m_time;
        case GradientColumnKind::Flow:
            return m_flow;
        case GradientColumnKind::Composition:
            return m_composition;
        case GradientColumnKind::Curve:
            return m_curve;
    }
    return nullptr;
}

void GradientGrid::SetupRowStyles(unsigned first, unsigned last) {
    for (unsigned r = first; r <= last; ++r) {
        for (unsigned c = 1; c <= m_columnCount; ++c) {
            CellFormat format;
            format.numeric = true;
            format.decimals = Decimals(c);
            SetCellFormat(r, c, format);
            SetCellEnabled(r, c, false, kGreyText);
        }
    }
}

void GradientGrid::SetRowGreyed(unsigned row, bool grey) {
    if (row < 1 || row > MaxRows()) return;
    // Row 1 skips its first and last column, so the "Initial" cells keep the state they have:
    // columns 2 to 4 change for two solvents, 2 to 6 for a Tamber pump.
    const unsigned first = row == 1 ? 2 : 1;
    const unsigned last = row == 1 ? m_columnCount - 1 : m_columnCount;
    for (unsigned c = first; c <= last; ++c) {
        SetCellEnabled(row, c, !grey, grey ? kGreyText : kBlackText);
    }
}

// Gives a new row the text of the cell above, except where that makes no sense as a start.
// "Initial" counts as 0, so under row 1 the time becomes 1.0 and the curve 6, while a flow is
// copied. A time of 5 is copied as 5, and DuplicateTimeRow reports it until it is changed.
std::string GradientGrid::DefaultCellValue(unsigned row, unsigned column) {
    const GridCell* above = row > 1 ? Cell(row - 1, column) : nullptr;
    if (!above) return "";
    float value = 0;
    ParseFloat(above->value, value, "Initial", 0);
    switch (ColumnKind(column)) {
        case GradientColumnKind::Time:
            if (value <= 0) return "1.0";
            break;
        case GradientColumnKind::Curve:
            if (value < 1 || value > 11) return "6";
            break;
        default:
            break;
    }
    return above->value;
}

void GradientGrid::ShowRowError(unsigned row, const std::string& message) {
    tolk::ShowMessageBox(message, tolk::LoadEditorString(1), tolk::MessageBoxIcon::Stop);
    SelectRows(row, row);
}

// Compares each row with all rows above it, since the table need not be sorted yet. "Initial"
// counts as 0, so a later row with time 0 is a duplicate of row 1. Times of Initial, 1, 2 and 1
// give row 4. Times must be exactly equal to match.
unsigned GradientGrid::DuplicateTimeRow() const {
    for (unsigned r = 2; r <= RowCount(); ++r) {
        float time = 0;
        GetCellFloat(r, 1, time, "Initial", 0);
        for (unsigned earlier = 1; earlier < r; ++earlier) {
            float other = 0;
            GetCellFloat(earlier, 1, other, "Initial", 0);
            if (other == time) return r;
        }
    }
    return 0;
}

bool GradientGrid::ValidateTable(bool forgetUndo) {
    if (!m_shown) return true;
    std::string message;
    unsigned row = 0;
    unsigned column = 0;
    // The current cell is checked again with its stored text. Only when that gives no message is
    // `row` reused for the duplicate search, so the error always selects the row it is about.
    if (GetCurrentCell(row, column) && column >= 1) {
        std::string text;
        GetCellText(row, column, text);
        CheckCell(row, column, text, message);
    }
    if (message.empty()) {
        row = DuplicateTimeRow();
        if (row) message = "Duplicate time points are not allowed.";
    }
    if (!message.empty()) {
        ShowRowError(row, message);
        return false;
    }
    if (forgetUndo) ForgetUndo();
    SortRows(1);
    return true;
}

std::string GradientGrid::GetCellSortKey(unsigned row, unsigned column) {
    // A text sorts before every number: the initial row stays first.
    if (row == 1) return "";
    float value = 0;
    // A time that cannot be read gets the largest float as its key, which puts its row after the
    // readable times.
    if (!GetCellFloat(row, column, value, "Initial", 0)) return "3.402823466e+38F";
    return DecimalText(value);
}

// The pairing is not symmetric: %B, %C and %D all have %A as partner, but the partner of %A is %B.
// A copied %C can go into %A, while a copied %A cannot go into %C.
unsigned GradientGrid::PartnerColumn(unsigned column) const {
    return column == 3 ? 4 : 3;
}

bool GradientGrid::CanPasteField(unsigned column) const {
    // Must precede the cast, which would turn -1 into a huge column number.
    if (m_copiedColumn < 0) return false;
    const auto copied = unsigned(m_copiedColumn);
    // A composition goes into its own column or its partner only.
    return column == copied || (IsComposition(copied) && column == PartnerColumn(copied));
}

bool GradientGrid::IsCommandEnabled(unsigned command) {
    const unsigned row = ClickedRow();
    const unsigned column = ClickedColumn();
    const unsigned rows = RowCount();
    const bool initial = IsInitialCell(row, column);
    // Row 1 is fixed, so a selection that starts there can be neither cut nor deleted.
    const bool rowsFromFirst = SelectedRowCount() > 0 && FirstSelectedRow() == 1;
    switch (command) {
        case kSortByTimeCommand:
            // Row 1 keeps its place, so sorting needs at least two rows below it.
            return rows > 2;
        case kClearTableCommand:
            return rows > 1;
        case kInsertRowCommand:
            // Row rows + 1 is the first empty row, so inserting there appends.
            return row > 1 && row <= rows + 1 && SelectedRowCount() == 0 && rows < MaxRows();
        case kDeleteRowsCommand:
        case kCutRowsCommand:
            return row > 1 && row <= rows && !rowsFromFirst;
        case kCopyRowsCommand:
            return row <= rows;
        case kPasteRowsCommand:
            // All copied rows must fit: with 14 of 16 rows filled, two can be pasted but three
            // cannot.
            return row > 1 && row <= rows + 1 && ClipboardRowCount() > 0 &&
                   rows + ClipboardRowCount() <= MaxRows();
        case kCopyFieldCommand:
            return !initial && row <= rows;
        case kRepeatFieldCommand:
            // Time is left out because repeating it would make duplicate time points, and the last
            // filled row has no row below to fill.
            return !initial && column != 1 && row < rows;
        case kPasteFieldCommand:
            return !initial && row <= rows && !m_clipboard->Text().empty() && CanPasteField(column);
        default:
            return false;
    }
}

void GradientGrid::SetFieldClipboard(FieldClipboard* clipboard) {
    m_clipboard = clipboard ? clipboard : m_ownClipboard.get();
}

void GradientGrid::RunCommand(unsigned command) {
    switch (command) {
        case kCopyFieldCommand:
            CopyField();
            break;
        case kRepeatFieldCommand:
            RepeatField();
            break;
        case kPasteFieldCommand:
            PasteField();
            break;
        case kClearTableCommand:
            // RunCommand does not ask IsCommandEnabled, so the row count is tested here again.
            if (RowCount() > 1) ClearTable();
            break;
        default:
            TableGridModel::RunCommand(command);
            break;
    }
}

// The source column is recorded only once the text was read, so a failed copy leaves the earlier
// column and text in place.
void GradientGrid::CopyField() {
    std::string text;
    if (!GetCellText(ClickedRow(), ClickedColumn(), text)) return;
    m_copiedColumn = int(ClickedColumn());
    m_clipboard->SetText(text);
}

// Copies the clicked number into every filled row below it: from row 2 of 5 it reaches rows 3 to
// 5. Each composition is written first and then passed to CheckCell, which adjusts the other
// solvents of that row.
void GradientGrid::RepeatField() {
    const unsigned row = ClickedRow();
    const unsigned column = ClickedColumn();
    float value = 0;
    if (row < 1 || row >= RowCount() || !GetCellFloat(row, column, value)) return;
    std::string text;
    GetCellText(row, column, text);
    std::string message;
    for (unsigned r = row + 1; r <= RowCount(); ++r) {
        SetNumber(r, column, value);
        // A composition balances each row it reaches.
        if (IsComposition(column)) CheckCell(r, column, text, message);
    }
}

void GradientGrid::PasteField() {
    const unsigned row = ClickedRow();
    const unsigned column = ClickedColumn();
    if (IsInitialCell(row, column) || row < 1 || row > RowCount() || !CanPasteField(column)) {
        return;
    }
    // The clipboard may hold anything by now: one cell, checked.
    std::string text = m_clipboard->Text();
    // Keeps only the first cell of a copied block: "12", a tab and "30" gives "12".
    // StoreEditedText then treats it like typed text.
    const auto end = text.find_first_of("\t\r\n");
    if (end != std::string::npos) text.erase(end);
    StoreEditedText(row, column, text);
}
