// FennickEventPage: the "Events" page of a Fennick pump slot (template 251,
// `CEventFennickPage` of the design) over its FennickEventModel: the switch
// lists, the run-events box and the event grid 254 of the Fennick kind.
#pragma once

#include "TolkEditMgr/pages/EventPageWidget.h"
#include "TolkEditMgr/pages/FennickEventModel.h"

class FennickEventPage : public EventPageWidget {
    Q_OBJECT

public:
    static constexpr unsigned kTemplate = 251;
    static constexpr unsigned kGrid = 254;

    FennickEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    FennickEventModel& Model() { return static_cast<FennickEventModel&>(EventModel()); }
};
