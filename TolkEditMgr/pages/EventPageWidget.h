// EventPageWidget: the widget of an event page over its EventPageModel:
// the page's template with the controls of every event page
// (EventPageControls) and the grid window, made once the grid is bound.
// Activation loads the module the first time and puts the focus on switch
// 1's list (unless the page does otherwise); leaving the page reads the
// controls and checks the grid; Alt+E reaches the page as command 32799.
// Qt's own tooltips and help.
//
// A page (IxtalEventPage, PexinEventPage, ...) gives its template, its
// model and the lists of its own.
#pragma once

#include <memory>

#include "TolkEditMgr/pages/EventPageControls.h"
#include "TolkEditMgr/pages/EventPageModel.h"
#include "TolkEditMgr/pages/ModelPage.h"

class EventPageWidget : public ModelPage {
    Q_OBJECT

public:
    EventPageModel& EventModel() { return static_cast<EventPageModel&>(BaseModel()); }
    EventPageControls& Controls() { return *m_controls; }

    bool OnKillActive() override { return EventModel().OnKillActive(); }
    bool OnCommand(unsigned int commandId) override { return m_controls->OnCommand(commandId); }

protected:
    // Template `templateId` with the switches, box, label and grid window
    // `gridId` where `places` puts them; the model is an EventPageModel.
    EventPageWidget(unsigned templateId, QDialog* dialog, std::unique_ptr<PageOwner> owner,
                    const ModelMaker& makeModel, unsigned gridId, const EventPageLayout& places);

    PageTemplate& Layout() { return m_layout; }

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    // The focus on switch 1's list.
    void OnActivated() override { m_controls->FocusFirstSwitch(); }

private:
    PageTemplate m_layout;
    std::unique_ptr<EventPageControls> m_controls;
    unsigned m_gridId;
};
