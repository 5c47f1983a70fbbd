// PexinEventPage: the "Events" page of the Pexin module (template 253,
// `CEventPexinPage` of the design) over its PexinEventModel: the switch
// lists, the run-events box and the event grid 362.
#pragma once

#include "TolkEditMgr/pages/EventPageWidget.h"
#include "TolkEditMgr/pages/PexinEventModel.h"

class PexinEventPage : public EventPageWidget {
    Q_OBJECT

public:
    static constexpr unsigned kTemplate = 253;
    static constexpr unsigned kGrid = 362;

    // `moduleIndex` goes to the event grid (the editor gives 0).
    PexinEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int moduleIndex = 0);

    PexinEventModel& Model() { return static_cast<PexinEventModel&>(EventModel()); }
};
