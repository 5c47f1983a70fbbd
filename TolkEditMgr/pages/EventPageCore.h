// EventPageCore: what the event pages of the method editor share (Ixtal,
// Pexin, Fennick, Tamber and Rivok events): the initial states of the
// module's switches (and other outputs) in drop-down lists, the run-events
// box and the event grid of the module's event table.
//
// The grid is enabled by the run-events box: cleared, it is greyed and
// takes no input, but its rows stay and are saved with the other values.
// The box's mark alone (Alt+E) changes nothing until the next click on the
// box or the next exchange. An empty event table stays empty.
//
// Plain C++ on the GUI thread; the method must outlive the grid's use of it.
#pragma once

#include <vector>

#include "TolkEditMgr/grids/EventGrid.h"
#include "TolkEditMgr/pages/ChoicePositions.h"

class HalvorXmlBool;
class ZolanEvents;

// The module values an event page edits.
struct EventPageValues {
    ChoiceVariables choices;
    HalvorXmlBool* runEvents = nullptr;
    ZolanEvents* events = nullptr;
};

// A module's switches (`InitialSwitch`, in order), run events and event
// table; a page appends its further choices.
template <class Module>
EventPageValues SwitchesAndEvents(Module& module) {
    EventPageValues values;
    for (HalvorXmlEnum& output : module.InitialSwitch) values.choices.push_back(&output);
    values.runEvents = &module.RunEvents;
    values.events = &module.Events;
    return values;
}

class EventPageCore {
public:
    // The grid of module kind `gridKind` (EventGrid::ModuleKind) and index,
    // and `choiceCount` drop-down lists.
    EventPageCore(int gridKind, int index, int choiceCount);

    EventGrid& Grid() { return m_grid; }
    // The selected entry of each list, in the order of the values' choices.
    std::vector<int>& Positions() { return m_positions; }
    // The run-events box: 0 or 1.
    int& RunEvents() { return m_runEvents; }

    // Positions, run events and rows from the module; the grid enabled by
    // run events.
    void Load(const EventPageValues& values);
    // Run events and rows alone from the module.
    void LoadRunEvents(const EventPageValues& values);
    // Whether a position, the rows or run events differ from the module.
    bool Differs(const EventPageValues& values);
    // Writes the choices, run events and the grid's filled rows.
    void Save(const EventPageValues& values);
    // A click on the run-events box (after the exchange): the grid follows.
    void OnRunEventsClicked();

private:
    bool RowsDiffer(ZolanEvents& table);

    EventGrid m_grid;
    std::vector<int> m_positions;
    int m_runEvents = 0;
};
