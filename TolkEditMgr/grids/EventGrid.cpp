/*
 * Keeps a grid of timed events in step with the event table of one module of a method.
 * BindToMethod finds the table and its row limit, and OnInitialGridUpdate lays out disabled rows
 * and enables the usable ones. LoadRow and SaveRow carry single rows across, table row n being
 * grid row n + 1. The event text governs a row: SetActionCell formats the Action cell from it and
 * IsValidAction judges the action by it. In four-column grids the action in turn decides, through
 * SetParameterCell, whether the Parameter cell is open.
 */
#include "TolkEditMgr/grids/EventGrid.h"

#include <cstdio>

#include "Platform/text/Utf.h"
#include "TolkXML/MethodTables.h"
#include "TolkXML/ZolanMethod.h"

// The fallback when no outside clipboard is set. Its text lives in this object, so it is not
// shared with other grids.
class EventGrid::OwnClipboard final : public FieldClipboard {
public:
    std::string Text() const override { return m_text; }
    void SetText(const std::string& text) override { m_text = text; }

private:
    std::string m_text;
};

namespace {

// The display texts of one choice list, one per line.
std::string ChoiceLines(HalvorXmlEnum& variable, int list) {
    std::string lines;
    // The list ends at the first null choice. The separator goes before each choice but the first,
    // so the result has no trailing line break.
    for (int i = 0; const OLECHAR* choice = variable.GetChoiceString(i, list); ++i) {
        if (i > 0) lines += '\n';
        lines += tolk::Utf16ToUtf8(choice);
    }
    return lines;
}

// Compares whole lines, so "O" is not found in "On\nOff": the lines tried are characters 0-1 and
// 3-5, then start becomes 7, past the size of 6. Empty text does match an empty list, which
// callers must rule out themselves.
bool IsLine(const std::string& lines, const std::string& text) {
    std::size_t start = 0;
    while (start <= lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        if (lines.compare(start, end - start, text) == 0) return true;
        start = end + 1;
    }
    return false;
}

CellFormat NumberFormat(int decimals) {
    CellFormat format;
    format.numeric = true;
    format.decimals = decimals;
    return format;
}

}  // namespace

EventGrid::EventGrid(int moduleKind, int moduleIndex)
    : TableGridModel(1),
      m_moduleKind(moduleKind),
      m_moduleIndex(moduleIndex),
      m_ownClipboard(std::make_unique<OwnClipboard>()) {
    m_clipboard = m_ownClipboard.get();
    // The last data column set here is what FourColumns tests later, so it decides whether
    // Parameter2 is shown, compared and saved.
    const bool four = moduleKind == kIxtal || moduleKind == kRivok;
    SetDataColumns(kTimeColumn, four ? kParameterColumn : kActionColumn);
}

// Defined here because the unique_ptr needs the complete OwnClipboard, which the header only
// declares.
EventGrid::~EventGrid() = default;

// The given clipboard is not owned. Null falls back to the grid's own, so the pointer stays
// usable.
void EventGrid::SetFieldClipboard(FieldClipboard* clipboard) {
    m_clipboard = clipboard ? clipboard : m_ownClipboard.get();
}

void EventGrid::BindToMethod(EditorPage* page, ZolanMethod* method) {
    m_page = page;
    m_method = method;
    BindEventTable();
}

void EventGrid::BindEventTable() {
    // Cleared first, so that a missing method, an unknown kind or a failed lookup leaves the grid
    // unbound, not tied to the former table.
    m_events = nullptr;
    if (m_method) {
        switch (m_moduleKind) {
            case kIxtal:
                if (auto* module = m_method->GetIxtalModule(m_moduleIndex, true))
                    m_events = &module->Events;
                break;
            case kTamber:
                if (auto* module = m_method->GetTamberModule(m_moduleIndex, true))
                    m_events = &module->Events;
                break;
            case kRivok:
                if (auto* module = m_method->GetRivokModule(true)) m_events = &module->Events;
                break;
            case kFennick:
                if (auto* module = m_method->GetFennickModule(m_moduleIndex, true))
                    m_events = &module->Events;
                break;
            case kPexin:
                if (auto* module = m_method->GetPexinModule(true)) m_events = &module->Events;
                break;
            default:
                break;
        }
    }
    // The table reads its row limit from the schema when it is reset.
    if (m_events) m_events->Reset(nullptr);
    // The limit is raised to at least 1 before the cast; a negative limit would otherwise become a
    // huge unsigned row count.
    const unsigned rows = m_events ? unsigned(std::max(m_events->GetMaxRows(), 1)) : 1u;
    if (rows != MaxRows()) SetMaxRows(rows);
}

// Gives the limits for a temperature action, whatever the grid's own module kind. It is null
// without a method or module, and the check then accepts any number.
HalvorXmlInt* EventGrid::ColumnTemperature() {
    TamberParameters* tamber = m_method ? m_method->GetTamberModule(m_moduleIndex, true) : nullptr;
    return tamber ? &tamber->ColumnTemperature : nullptr;
}

HalvorXmlFloat* EventGrid::FlowA() {
    PexinParameters* pexin = m_method ? m_method->GetPexinModule(true) : nullptr;
    return pexin ? &pexin->FlowA : nullptr;
}

int EventGrid::TimeDecimals() const {
    return m_events ? m_events->Time.Precision() : 1;
}

int EventGrid::ParameterDecimals() const {
    return m_events ? m_events->Parameter2.Precision() : 1;
}

std::string EventGrid::EventChoices() {
    return m_events ? ChoiceLines(m_events->Event, 0) : "None";
}

std::string EventGrid::ActionChoices(const std::string& event) {
    if (!m_events) return {};
    // For the Rivok module the event selects which choice list applies; the other kinds use list 0
    // for every event.
    const int list = m_moduleKind == kRivok ? ActionChoiceList(EventKindOf(event)) : 0;
    return ChoiceLines(m_events->Parameter1, list);
}

// Choices and decimals are taken from the table bound at this moment; an unbound grid offers just
// "None" and shows one decimal.
void EventGrid::OnInitialGridUpdate() {
    if (m_initialised) return;
    m_initialised = true;
    SetMaxRows(MaxRows());
    SetupRowStyles(1, MaxRows());
    // Both arrays are indexed by column number, so entry 0 is a filler, and a three-column grid
    // does not reach the last entry.
    static const char* const kHeaders[] = {"", "Time\n(min)", "Event", "Action", "Parameter"};
    static const int kWidths[] = {0, 60, 120, 120, 60};
    for (unsigned c = kTimeColumn; c <= LastDataColumn(); ++c) {
        SetCellValue(0, c, kHeaders[c]);
        SetColumnWidth(c, kWidths[c]);
    }
    InitializeGrid(MaxRows(), LastDataColumn());
    // One row past the filled ones is enabled as well, as the place to start a new event; with no
    // filled rows that is row 1.
    for (unsigned r = 1; r <= RowCount() + 1; ++r) EnableRow(r);
}

void EventGrid::SetupRowStyles(unsigned first, unsigned last) {
    CellFormat event;
    event.kind = CellKind::DropDown;
    event.choices = EventChoices();
    for (unsigned r = first; r <= last; ++r) {
        SetCellFormat(r, kTimeColumn, NumberFormat(TimeDecimals()));
        SetCellFormat(r, kEventColumn, event);
        // The Action format is provisional, since it depends on the event; SetActionCell sets the
        // real one once that is known.
        SetCellFormat(r, kActionColumn, CellFormat());
        if (FourColumns()) SetCellFormat(r, kParameterColumn, NumberFormat(ParameterDecimals()));
        for (unsigned c = kTimeColumn; c <= LastDataColumn(); ++c)
            SetCellEnabled(r, c, false, kGreyText);
    }
}

// Each Event cell carries its own copy of the choice text, so a change to the table's choices
// reaches the drop-downs only through this rewrite. The rest of each cell's format is kept.
void EventGrid::RefreshEventChoices() {
    const std::string choices = EventChoices();
    for (unsigned r = 1; r <= MaxRows(); ++r) {
        CellFormat format = Cell(r, kEventColumn)->format;
        format.choices = choices;
        SetCellFormat(r, kEventColumn, format);
    }
}

void EventGrid::AddEventChoice(const std::u16string& text, int value) {
    if (!m_events) return;
    m_events->Event.AddChoice(text.c_str(), value, 0);
    RefreshEventChoices();
}

void EventGrid::ResetEventChoices() {
    if (!m_events) return;
    m_events->Event.InitializeFromSchema();
    RefreshEventChoices();
}

std::string EventGrid::CellValue(unsigned row, unsigned column) const {
    const GridCell* cell = Cell(row, column);
    return cell ? cell->value : std::string();
}

void EventGrid::ClearValues() {
    ClearValues({1, kTimeColumn, MaxRows(), LastDataColumn()});
    // LoadRow counts up from the current row count, so it must be back at 0 before a table is
    // loaded again.
    SetRowCount(0);
}

void EventGrid::SetActionCell(unsigned row, const std::string* event) {
    const std::string text = event ? *event : CellValue(row, kEventColumn);
    const EventKind kind = EventKindOf(text);
    CellFormat format;
    if (ActionIsChoice(kind)) {
        format.kind = CellKind::DropDown;
        format.choices = ActionChoices(text);
    } else if (kind == EventKind::SetTemperature) {
        format = NumberFormat(0);
    } else if (kind == EventKind::SetFlow) {
        HalvorXmlFloat* flow = FlowA();
        // The flow's own precision applies, or two decimals when no flow is available.
        format = NumberFormat(flow ? flow->Precision() : 2);
    } else {
        format.kind = CellKind::ReadOnly;
    }
    SetCellFormat(row, kActionColumn, format);
    std::string action;
    GetCellText(row, kActionColumn, action);
    // A null message keeps this check silent. An action left from the former event is replaced if
    // it no longer fits: "On" fails once the event is Sparge Off, which accepts only an empty
    // action.
    if (!IsValidAction(text, action, nullptr, row)) {
        SetCellValue(row, kActionColumn, DefaultAction(kind));
    }
}

bool EventGrid::SetParameterCell(unsigned row, ActionKind action) {
    const bool pulse = action == ActionKind::Pulse;
    // A three-column grid has no Parameter cell to change, but the caller still learns whether the
    // action is a pulse.
    if (!FourColumns()) return pulse;
    if (pulse) {
        SetCellFormat(row, kParameterColumn, NumberFormat(2));
        SetCellEnabled(row, kParameterColumn, true, kBlackText);
    } else {
        // Emptied before it is disabled, so that no old pulse width stays visible beside another
        // action.
        SetCellValue(row, kParameterColumn, "");
        SetCellEnabled(row, kParameterColumn, false, kGreyText);
    }
    return pulse;
}

bool EventGrid::IsValidAction(const std::string& event, const std::string& action,
                              std::string* message, unsigned row) {
    const EventKind kind = EventKindOf(event);
    std::string text = action;
    bool valid = false;
    // These record whose limits were consulted. Text that is not a number leaves both null and so
    // gets the message without a range; a number out of range gets the one with minimum and
    // maximum.
    HalvorXmlInt* whole = nullptr;
    HalvorXmlFloat* decimal = nullptr;
    if (kind == EventKind::SetTemperature) {
        if (IsNumber(text)) {
            // The whole degrees: the digits before any decimal character.
            int degrees = 0;
            ParseInt(text, degrees);
            whole = ColumnTemperature();
            valid = !whole || whole->IsValid(degrees, nullptr);
        }
    } else if (kind == EventKind::SetFlow) {
        float flow = 0;
        if (IsNumber(text) && ParseFloat(text, flow)) {
            decimal = FlowA();
            valid = !decimal || decimal->IsValid(flow, nullptr);
        }
    } else if (kind == EventKind::SpargeOff) {
        valid = action.empty();
        // A Sparge Off row carries no action.
    } else {
        // The test for empty text is needed because IsLine would find it in an empty choice list.
        // Without a table, any other action passes.
        valid = !action.empty() && (!m_events || IsLine(ActionChoices(event), action));
    }
    if (!message) return valid;
    if (valid) {
        message->clear();
    } else if (whole) {
        *message = InvalidActionMessage(event, row, whole->MinValue(), whole->MaxValue());
    } else if (decimal) {
        *message = InvalidActionMessage(event, row, decimal->Precision(), decimal->MinValue(),
                                        decimal->MaxValue());
    } else {
        *message = InvalidActionMessage(event, row);
    }
    return valid;
}

bool EventGrid::LoadRow(int row, ZolanEvents& table) {
    if (!table.IsValidRow(row)) return false;
    // The count rises by one whichever row is given, so rows must be loaded once each, in
    // ascending order, into a cleared grid.
    SetRowCount(RowCount() + 1);
    const unsigned g = unsigned(row) + 1;
    EnableRow(g);
    EnableRow(g + 1);
    SetCellNumber(g, kTimeColumn, float(table.Time[row]));
    const std::string event = static_cast<const char*>(table.Event[row]);
    SetCellValue(g, kEventColumn, event);
    // Formats the cell before the stored action goes in. Any default it puts there is overwritten
    // just below, so the table's action is shown even if it would not pass the check.
    SetActionCell(g, &event);
    const std::string action = static_cast<const char*>(table.Parameter1[row]);
    SetCellValue(g, kActionColumn, action);
    if (FourColumns() && SetParameterCell(g, ActionKindOf(action))) {
        SetCellNumber(g, kParameterColumn, float(table.Parameter2[row]));
    }
    return true;
}

bool EventGrid::SaveRow(int row, ZolanEvents& table, bool checkOnly) {
    // False therefore means either that nothing differs or that the table has no such row.
    if (!table.RowExists(row)) return false;
    const unsigned g = unsigned(row) + 1;
    float time = 0;
    GetCellFloat(g, kTimeColumn, time);
    const std::string event = CellValue(g, kEventColumn);
    std::string action = CellValue(g, kActionColumn);
    // Documents hold numbers with '.', whatever the user typed; a
    // temperature in whole degrees.
    const EventKind kind = EventKindOf(event);
    float flow = 0;
    int degrees = 0;
    // The action is brought to its stored form before the comparison: with two decimals a flow
    // typed as 1.5 becomes "1.50". Text that does not parse is kept as it is.
    if (kind == EventKind::SetTemperature && ParseInt(action, degrees)) {
        action = std::to_string(degrees);
    } else if (kind == EventKind::SetFlow && ParseFloat(action, flow)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", Cell(g, kActionColumn)->format.decimals,
                      double(flow));
        action = text;
    }
    float parameter = 0;
    if (FourColumns()) GetCellFloat(g, kParameterColumn, parameter);

    bool differs = table.Time[row] != time;
    differs |= event != static_cast<const char*>(table.Event[row]);
    differs |= action != static_cast<const char*>(table.Parameter1[row]);
    if (FourColumns()) differs |= table.Parameter2[row] != parameter;
    // The comparison has to precede the writes, which would make both sides equal. Without
    // checkOnly the row is written even when nothing differs.
    if (checkOnly) return differs;

    table.Time[row] = time;
    table.Event[row] = event.c_str();
    table.Parameter1.SetActiveChoiceList(-1);
    table.Parameter1[row] = action.c_str();
    if (FourColumns()) table.Parameter2[row] = parameter;
    return differs;
}

// The first row gets fixed starting values; a later row repeats the one above, so row 3 takes its
// defaults from row 2. The column test keeps the index within the five entries.
std::string EventGrid::DefaultCellValue(unsigned row, unsigned column) {
    if (row <= 1) {
        static const char* const kFirstRow[] = {"", "1.00", "Switch 1", "On", ""};
        return column <= kParameterColumn ? kFirstRow[column] : "";
    }
    return CellValue(row - 1, column);
}

// The conversion is applied to the base's key whatever the column, so the key suits sorting by
// time.
std::string EventGrid::GetCellSortKey(unsigned row, unsigned column) {
    return TimeSortKey(GridCore::GetCellSortKey(row, column));
}
