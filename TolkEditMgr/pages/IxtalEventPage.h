// IxtalEventPage: the "Events" page of an Ixtal pump slot (template 205,
// `CEventPage` of the design) over its IxtalEventModel: the switch lists,
// the vent valve list 400, the run-events box and the event grid 254.
#pragma once

#include "TolkEditMgr/pages/EventPageWidget.h"
#include "TolkEditMgr/pages/IxtalEventModel.h"

class IxtalEventPage : public EventPageWidget {
    Q_OBJECT

public:
    static constexpr unsigned kTemplate = 205;
    static constexpr unsigned kVentValve = 400;
    static constexpr unsigned kGrid = 254;

    IxtalEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    IxtalEventModel& Model() { return static_cast<IxtalEventModel&>(EventModel()); }
};
