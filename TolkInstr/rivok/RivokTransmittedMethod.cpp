/*
 * Copies the organizer's method from the document module and back, one field at a time, with
 * switch and valve values passing through int. In both directions the event of a row picks the
 * choice list before that row's action cell is touched, and the list is set back to -1 after the
 * last row. The row table and m_eventCount belong together: the count tells how many rows are
 * filled.
 */
#include "TolkInstr/rivok/RivokTransmittedMethod.h"

#include <algorithm>

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/SchemaRowLimit.h"

int CRivokTransmittedMethod::ActionList(int event) {
    if (event >= 1 && event <= 6) return 0;
    if (event >= 7 && event <= 9) return 1;
    return -1;
}

const CRivokTransmittedMethod& CRivokTransmittedMethod::operator=(RivokParameters& module) {
    for (int i = 0; i < kSwitches; ++i) {
        m_initialSwitch[i] = static_cast<uint32_t>(static_cast<int>(module.InitialSwitch[i]));
    }
    for (int i = 0; i < kValves; ++i) {
        m_initialValve[i] = static_cast<uint32_t>(static_cast<int>(module.InitialValve[i]));
    }
    m_runEvents = static_cast<bool>(module.RunEvents) ? 1 : 0;

    ZolanEvents& events = module.Events;
    Resize(SchemaRowLimit(events));
    // The smaller bound keeps Row(i) inside the resized table: 12 document rows with a capacity of
    // 10 give 10.
    const int rows = std::min(events.GetRowCount(true, nullptr), Capacity());
    for (int i = 0; i < rows; ++i) {
        CRivokEventRow& row = Row(i);
        row.m_time = events.Time[i];
        row.m_event = static_cast<uint8_t>(static_cast<int>(events.Event[i]));
        events.Parameter1.SetActiveChoiceList(ActionList(row.m_event));
        row.m_action = static_cast<uint8_t>(static_cast<int>(events.Parameter1[i]));
        row.m_parameter = events.Parameter2[i];
    }
    events.Parameter1.SetActiveChoiceList(-1);
    // A negative row count skips the loop and is kept as 0 instead of wrapping to a large uint8_t.
    m_eventCount = static_cast<uint8_t>(std::max(rows, 0));
    return *this;
}

void CRivokTransmittedMethod::operator^=(RivokParameters& module) const {
    for (int i = 0; i < kSwitches; ++i) {
        module.InitialSwitch[i] = static_cast<int>(m_initialSwitch[i]);
    }
    for (int i = 0; i < kValves; ++i) module.InitialValve[i] = static_cast<int>(m_initialValve[i]);

    ZolanEvents& events = module.Events;
    // Emptying the table first makes the row appended in pass i the document's row i, so one index
    // serves both sides.
    events.RemoveAll(nullptr);
    const int rows = std::min<int>(m_eventCount, Capacity());
    for (int i = 0; i < rows; ++i) {
        const CRivokEventRow& row = Row(i);
        events.AppendRow(false, nullptr);
        events.Time[i] = row.m_time;
        events.Event[i] = row.m_event;
        events.Parameter1.SetActiveChoiceList(ActionList(row.m_event));
        events.Parameter1[i] = row.m_action;
        events.Parameter2[i] = row.m_parameter;
    }
    events.Parameter1.SetActiveChoiceList(-1);
}
