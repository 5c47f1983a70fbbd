// The grid of timed run events that every event page of the method editor
// embeds, bound to the event table (ZolanEvents) of one module of the method
// being edited. Each row is one event: a time in minutes, an event, an
// action and, for an Ixtal pump slot and the Rivok module, the pulse width
// of a "Pulse" action. The event's text decides the Action cell (see
// EventGridRules.h): a drop-down of the module's action choices, a number
// checked against the Tamber column temperature or the Pexin flow, or a
// read-only empty cell.
//
// Columns: 1 "Time\n(min)" (Time), 2 "Event" (Event), 3 "Action"
// (Parameter1, stored as text whatever its choices) and, in four-column
// grids, 4 "Parameter" (Parameter2). Row machinery, undo and menus are the
// base's (TableGridModel); this class gives the columns, the checks, the
// filling of a row the user starts by typing and the context-menu rules.
//
// The grid is plain C++: a window (EventGridView) tells it what the user
// types (CellModified while typing, StoreEditedText when a cell is left),
// whether it is shown and what its editing control holds. The method and
// the page are not owned and must outlive the grid's use of them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "TolkEditMgr/grids/EventGridRules.h"
#include "TolkEditMgr/grids/FieldClipboard.h"
#include "TolkEditMgr/grids/TableGridModel.h"

class EditorPage;
class HalvorXmlEnum;
class HalvorXmlFloat;
class HalvorXmlInt;
class ZolanEvents;
class ZolanMethod;

class EventGrid : public TableGridModel {
public:
    enum ModuleKind : int { kIxtal = 0, kTamber = 1, kRivok = 2, kFennick = 3, kPexin = 4 };
    enum Column : unsigned { kTimeColumn = 1, kEventColumn, kActionColumn, kParameterColumn };

    // A grid for module kind 0-4 (the pump slot 0-3 for kinds 0, 1 and 3),
    // not bound: one row, no table.
    EventGrid(int moduleKind, int moduleIndex);
    ~EventGrid() override;

    // Binds the grid to the module's event table of `method` (made with the
    // module when the method lacks it). A null method leaves the grid
    // without a table.
    void BindToMethod(EditorPage* page, ZolanMethod* method);
    // The event table and its row limit again; without a method no table
    // and one row.
    void BindEventTable();
    ZolanEvents* EventTable() const { return m_events; }
    int ModuleKindOf() const { return m_moduleKind; }
    EditorPage* Page() const { return m_page; }

    // The first set-up of the grid: sizes, styles, headers, widths, and the
    // enabled rows. Later calls do nothing (the window fits itself).
    void OnInitialGridUpdate();

    // Empties the data cells and forgets the filled rows.
    using GridCore::ClearValues;
    void ClearValues();
    // Fills grid row row + 1 from table row `row`; false when the table has
    // no such row.
    bool LoadRow(int row, ZolanEvents& table);
    // True when grid row row + 1 differs from table row `row` (appended when
    // it is the row after the last); unless checkOnly, writes it.
    bool SaveRow(int row, ZolanEvents& table, bool checkOnly);

    // Adds a choice to the events offered (choice list 0 of Event).
    virtual void AddEventChoice(const std::u16string& text, int value);
    // The events offered become the schema's again.
    virtual void ResetEventChoices();

    void SetupRowStyles(unsigned first, unsigned last) override;
    std::string DefaultCellValue(unsigned row, unsigned column) override;
    // With the window shown: a current cell that does not pass shows its
    // message in a stop box, selects its row and answers false; else the
    // undo list is emptied (forgetUndo) and the rows sorted by time. A hidden
    // grid answers true and does nothing.
    bool ValidateTable(bool forgetUndo) override;
    bool IsCommandEnabled(unsigned command) override;
    void RunCommand(unsigned command) override;
    // Checks the text as ValidateCell does; a refused text is not stored and
    // its warning is kept for LastWarning().
    bool StoreEditedText(unsigned row, unsigned column, const std::string& text) override;
    std::string GetCellSortKey(unsigned row, unsigned column) override;

    // The user changes a cell: `text` is what the cell now holds, typed or
    // chosen in the cell's editing control (`throughControl`) or put there
    // otherwise. Restyles the dependent cells and starts a new row when the
    // cell lies in the first empty row.
    void CellModified(unsigned row, unsigned column, const std::string& text, bool throughControl);
    // Whether `text` may be stored in the cell; `warning` says why not.
    bool ValidateCell(unsigned row, unsigned column, const std::string& text, std::string& warning);
    // The check of the current cell when the page is left: false with the
    // message of a cell that does not pass.
    bool CheckCurrentCell(unsigned row, unsigned column, const std::string& text,
                          std::string& message);
    // Whether the action fits the event; `message` (when given) is emptied
    // or gets the message for `row`.
    bool IsValidAction(const std::string& event, const std::string& action, std::string* message,
                       unsigned row);
    // Styles the row's Action cell for the event (the row's Event cell when
    // null) and puts the event's default action there when the action does
    // not fit.
    void SetActionCell(unsigned row, const std::string* event = nullptr);
    // Four-column grids: "Pulse" enables the Parameter cell, any other
    // action empties and disables it. True for "Pulse".
    bool SetParameterCell(unsigned row, ActionKind action);
    // Moves the current cell for the key; false when there is none.
    bool HandleKey(GridKey key);

    // What the window tells the grid.
    void SetWindowShown(bool shown) { m_windowShown = shown; }
    // The text of the current cell's editing control while one is open.
    void SetEditingText(std::optional<std::string> text) { m_editingText = std::move(text); }
    // Null: the grid's own text.
    void SetFieldClipboard(FieldClipboard* clipboard);
    unsigned CopiedFieldColumn() const { return m_copiedColumn; }
    const std::string& LastWarning() const { return m_lastWarning; }

    // The action choices of the event (the module's Parameter1 choices),
    // and the events offered, as drop-down texts.
    std::string ActionChoices(const std::string& event);
    std::string EventChoices();

private:
    HalvorXmlInt* ColumnTemperature();
    HalvorXmlFloat* FlowA();
    int TimeDecimals() const;
    int ParameterDecimals() const;
    bool FourColumns() const { return LastDataColumn() >= kParameterColumn; }
    std::string CellValue(unsigned row, unsigned column) const;
    // The text of the current cell: its editing control's, else its own.
    std::string CurrentText(unsigned row, unsigned column) const;
    void RefreshEventChoices();
    void StartRow(unsigned row, unsigned column, bool throughControl);
    void RepeatField();
    void PasteField();

    ZolanMethod* m_method = nullptr;
    ZolanEvents* m_events = nullptr;
    int m_moduleKind;
    bool m_initialised = false;
    int m_moduleIndex;
    EditorPage* m_page = nullptr;
    unsigned m_copiedColumn = kNoColumn;

    bool m_windowShown = false;
    std::optional<std::string> m_editingText;
    std::string m_lastWarning;
    FieldClipboard* m_clipboard;
    class OwnClipboard;
    std::unique_ptr<OwnClipboard> m_ownClipboard;
};
