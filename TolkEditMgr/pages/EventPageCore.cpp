/*
 * Keeps an event page's choice positions, run-events flag and event grid apart from the method's
 * values. Load copies the values in, Differs compares without replacing the table, and Save writes
 * everything back.
 */
#include "TolkEditMgr/pages/EventPageCore.h"

#include "TolkCommon/xml/HalvorXmlBool.h"
#include "TolkXML/MethodTables.h"

EventPageCore::EventPageCore(int gridKind, int index, int choiceCount)
    : m_grid(gridKind, index), m_positions(static_cast<size_t>(choiceCount), -1) {}

void EventPageCore::Load(const EventPageValues& values) {
    m_positions = StoredChoicePositions(values.choices);
    LoadRunEvents(values);
}

void EventPageCore::LoadRunEvents(const EventPageValues& values) {
    m_runEvents = static_cast<bool>(*values.runEvents) ? 1 : 0;
    // Cleared first so that rows of a longer earlier table do not stay below the new ones.
    m_grid.ClearValues();
    // The call in the condition does the loading; the first row it refuses ends the loop.
    for (int row = 0; m_grid.LoadRow(row, *values.events); ++row) {
    }
    m_grid.EnableTable(m_runEvents == 1);
}

bool EventPageCore::RowsDiffer(ZolanEvents& table) {
    const unsigned filled = m_grid.CountFilledRows();
    // Unequal counts settle it, say 3 filled rows against 5 stored, before any row is compared.
    if (int(filled) != table.GetRowCount(true, nullptr)) return true;
    for (unsigned row = 0; row < filled; ++row) {
        if (m_grid.SaveRow(int(row), table, true)) return true;
    }
    return false;
}

bool EventPageCore::Differs(const EventPageValues& values) {
    if (ChoicePositionsDiffer(values.choices, m_positions)) return true;
    if (RowsDiffer(*values.events)) return true;
    return (static_cast<bool>(*values.runEvents) ? 1 : 0) != m_runEvents;
}

void EventPageCore::Save(const EventPageValues& values) {
    SaveChoicePositions(values.choices, m_positions);
    *values.runEvents = m_runEvents != 0;
    ZolanEvents& table = *values.events;
    // The table is emptied and rebuilt from the filled rows, so rows deleted in the grid vanish
    // from it too.
    table.RemoveAll(nullptr);
    const unsigned filled = m_grid.CountFilledRows();
    for (unsigned row = 0; row < filled; ++row) m_grid.SaveRow(int(row), table, false);
}

void EventPageCore::OnRunEventsClicked() {
    m_grid.EnableTable(m_runEvents != 0);
}
