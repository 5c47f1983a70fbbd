// IxtalEventModel: the values of an Ixtal pump's "Events" page (template
// 205, `CEventPage` of the design; the widget is IxtalEventPage): the
// initial states of the pump's four switches and its vent valve, the
// run-events box and the event grid of the module's event table, all in the
// module "Vordel<slot+1>" (EventPageModel).
#pragma once

#include "TolkEditMgr/pages/EventPageModel.h"

class IxtalParameters;

class IxtalEventModel : public EventPageModel {
public:
    // Positions 0-3 the switches, 4 the vent valve.
    static constexpr int kChoiceCount = 5;

    IxtalEventModel(PageOwner& owner, int slot)
        : EventPageModel(owner, EventGrid::kIxtal, slot, kChoiceCount), m_slot(slot) {}

    int Slot() const { return m_slot; }
    IxtalParameters& Module();
    EventPageValues ModuleValues() override;

private:
    int m_slot;
};
