// TamberEventModel: the values of a Tamber pump controller's "Events" page
// (template 242, `CEventTamberPage` of the design; the widget is
// TamberEventPage): the initial states of its four switches and its chart
// output, the column temperature set point and high limit in °C (no unit
// factor; the schema's -1 stands for "leave the controller's setting"), the
// run-events box and the event grid of the module "Tamber-<slot+1>"
// (EventPageModel).
#pragma once

#include "TolkEditMgr/pages/EventPageModel.h"

class TamberParameters;

class TamberEventModel : public EventPageModel {
public:
    // Positions 0-3 the switches, 4 the chart output.
    static constexpr int kChoiceCount = 5;

    TamberEventModel(PageOwner& owner, int slot)
        : EventPageModel(owner, EventGrid::kTamber, slot, kChoiceCount), m_slot(slot) {}

    TamberParameters& Module();
    EventPageValues ModuleValues() override;

    // The page's own values.
    int setPoint = 0;
    int highLimit = 0;

protected:
    void LoadOwnValues() override;
    bool OwnValuesDiffer() override;
    void SaveMore() override;

private:
    int m_slot;
};
