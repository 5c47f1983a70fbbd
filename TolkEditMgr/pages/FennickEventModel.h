// FennickEventModel: the values of a Fennick pump's "Events" page (template
// 251, `CEventFennickPage` of the design; the widget is FennickEventPage):
// the initial states of the pump's four switches, the run-events box and
// the event grid of the module's event table, all in the module
// "Fennick-<slot+1>" (EventPageModel).
#pragma once

#include "TolkEditMgr/pages/EventPageModel.h"

class FennickParameters;

class FennickEventModel : public EventPageModel {
public:
    static constexpr int kSwitchCount = 4;

    FennickEventModel(PageOwner& owner, int slot)
        : EventPageModel(owner, EventGrid::kFennick, slot, kSwitchCount), m_slot(slot) {}

    FennickParameters& Module();
    EventPageValues ModuleValues() override;

private:
    int m_slot;
};
