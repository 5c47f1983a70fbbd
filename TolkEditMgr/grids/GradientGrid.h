// The gradient grid: the gradient table of one pump module of a method in a
// table grid. Each row is one gradient point (time in minutes, flow in
// mL/min, the solvent composition in percent and a curve number); row 1 is
// the initial condition, whose time and curve read "Initial", and is fixed.
//
// Three kinds: 0 an Ixtal pump (module "Vordel<n>") and 2 a Fennick pump
// ("Fennick-<n>"), both with Time, Flow, %A, %B and Curve over a
// ZolanGradient; 1 a Tamber pump ("Tamber-<n>") with Time, Flow, %A to %D
// and Curve over a TamberGradient. %A is what the other solvents leave and
// is never stored. Limits, decimals and messages come from the method
// schema through the table's column variables; without a method every
// number has one decimal and any number passes.
//
// The grid keeps the composition of a row at 100 percent: an edit of one
// solvent balances the others. A typed value, a pasted field and a repeated
// field all pass CheckCell before they are stored; typing into the first
// empty row first fills it from the row above and is one undo step.
//
// The method is not owned; it must outlive the grid. Lives on the thread of
// its window; nothing is locked.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "TolkEditMgr/grids/FieldClipboard.h"
#include "TolkEditMgr/grids/TableGridModel.h"

class EditorPage;
class HalvorXmlVariable;
class HalvorXmlFloat;
class HalvorXmlInt;
class TamberGradient;
class ZolanGradient;
class ZolanMethod;

enum class GradientColumnKind { Time, Flow, Composition, Curve };

enum class ArrowKey { Up, Right, Left };

// Where an arrow key moves the current cell of a gradient grid whose cells
// run from row 1 to `lastRow` and column 1 to `lastColumn` (row 1's first
// and last columns are stepped over on the way from row 2); nothing when
// the grid's ordinary move applies.
std::optional<std::pair<unsigned, unsigned>> GradientArrowMove(ArrowKey key, unsigned row,
                                                               unsigned column, unsigned lastRow,
                                                               unsigned lastColumn);

class GradientGrid : public TableGridModel {
public:
    enum Kind : int { kIxtal = 0, kTamber = 1, kFennick = 2 };

    // A grid of 16 rows for the pump of `kind` in slot `index` (0-based).
    GradientGrid(int kind, int index);
    ~GradientGrid() override;

    // Takes the page and the method it edits; with a method the maximum
    // rows, the decimals and the checks come from the module's gradient
    // table (the module is made when the method lacks it).
    void AttachToPage(EditorPage* page, ZolanMethod* method);

    int Kind() const { return m_kind; }
    unsigned ColumnCount() const { return m_columnCount; }
    GradientColumnKind ColumnKind(unsigned column) const;
    // The column's name in messages ("Time", "Flow", "%A", ...).
    const char* ColumnName(unsigned column) const;
    // The module's gradient table of this kind, or null.
    ZolanGradient* TwoSolventTable() const { return m_zolanTable; }
    TamberGradient* TamberTable() const { return m_tamberTable; }

    // Loading and saving, row by row in table order (row: 0-based).
    // Empties the data cells of every row; no filled rows.
    void ClearGrid();
    // Appends the table row as the next grid row; false unless the table
    // has the row and it is the next one (kinds 0 and 2).
    bool LoadRow(int row, ZolanGradient* table);
    // The same for a Tamber table (kind 1).
    bool LoadTamberRow(int row, TamberGradient* table);
    // Appends a row from values; false unless it is the next row.
    bool AppendRowValues(int row, float time, float flow, float compositionB, int curve, bool grey);
    // Whether the grid row differs from the table row; unless checkOnly the
    // grid row is written into the table row, which is appended when it is
    // the next one. False when the row cannot be had.
    bool SaveRow(int row, ZolanGradient* table, bool checkOnly);
    bool SaveTamberRow(int row, TamberGradient* table, bool checkOnly);

    // Checks `text` for the cell and, for a composition, balances the row.
    // True when refused, with the message (empty for a cell that has no
    // check); a row beyond the filled rows is never refused.
    bool CheckCell(unsigned row, unsigned column, const std::string& text, std::string& message);
    // Puts the four percentages of a Tamber row back to 100 after the one
    // of index `changed` (0 for A to 3 for D) was set.
    static void BalanceComposition(int changed, int& a, int& b, int& c, int& d);
    // The message of the last refused edit.
    const std::string& LastMessage() const { return m_lastMessage; }

    // Shows the message with the stop icon and selects the row.
    void ShowRowError(unsigned row, const std::string& message);
    // Greys a row (row 1: all but its first and last data column) or gives
    // it back black text and input.
    virtual void SetRowGreyed(unsigned row, bool grey);
    // Whether the grid's window is shown: ValidateTable leaves a hidden
    // grid alone.
    void SetShown(bool shown) { m_shown = shown; }
    // The copied-field column (-1 before the first Copy Field).
    int CopiedFieldColumn() const { return m_copiedColumn; }
    // Null gives the grid its own clipboard again.
    void SetFieldClipboard(FieldClipboard* clipboard);

    void SetupRowStyles(unsigned first, unsigned last) override;
    std::string DefaultCellValue(unsigned row, unsigned column) override;
    // Checks the current cell, then that no two rows share a time; on a
    // problem shows it, selects the row and answers false. A passing table
    // is sorted by time with row 1 first (and its undo list emptied when
    // forgetUndo is set).
    bool ValidateTable(bool forgetUndo) override;
    bool IsCommandEnabled(unsigned command) override;
    void RunCommand(unsigned command) override;
    // Checks the text; typing into the first empty row fills that row from
    // the row above first and records the append.
    bool StoreEditedText(unsigned row, unsigned column, const std::string& text) override;
    // Row 1 sorts first, an empty time last.
    std::string GetCellSortKey(unsigned row, unsigned column) override;

private:
    class OwnClipboard;

    // Headers, widths, styles and row heights; the filled rows and the
    // first empty row enabled.
    void LayOut();
    int Decimals(unsigned column) const;
    // Writes the number rounded to the column's decimals.
    void SetNumber(unsigned row, unsigned column, double value);
    bool IsInitialCell(unsigned row, unsigned column) const;
    bool IsComposition(unsigned column) const;
    // The composition column paired with `column` for Paste Field.
    unsigned PartnerColumn(unsigned column) const;
    bool CanPasteField(unsigned column) const;
    // The grid row of table row `row` with the row count raised; 0 unless
    // it is the next row and one fits.
    unsigned StartLoadedRow(int row);
    // "Initial" in row 1, else the number.
    void SetInitialOrNumber(unsigned row, unsigned column, float value);
    // Writes a value read from the table as the float it is.
    void SetLoadedNumber(unsigned row, unsigned column, float value);
    // Fills the first empty row from the row above (all but `column`).
    void FillAppendedRow(unsigned row, unsigned column);
    void BalanceRow(unsigned row, unsigned column, double value);
    HalvorXmlVariable* ColumnVariable(unsigned column) const;
    void CopyField();
    void RepeatField();
    void PasteField();
    // The first row 2..RowCount() whose time repeats an earlier one, or 0.
    unsigned DuplicateTimeRow() const;

    int m_kind;
    int m_index;
    unsigned m_columnCount;
    EditorPage* m_page = nullptr;
    ZolanMethod* m_method = nullptr;
    ZolanGradient* m_zolanTable = nullptr;
    TamberGradient* m_tamberTable = nullptr;
    HalvorXmlFloat* m_time = nullptr;
    HalvorXmlFloat* m_flow = nullptr;
    HalvorXmlVariable* m_composition = nullptr;
    HalvorXmlInt* m_curve = nullptr;
    int m_copiedColumn = -1;
    bool m_shown = false;
    std::string m_lastMessage;
    std::unique_ptr<OwnClipboard> m_ownClipboard;
    FieldClipboard* m_clipboard;
};
