// EventPageWidget: the widget of an event page over its EventPageModel:
// the page's template with the controls of every event page
// (EventPageControls) and the grid window, made once the grid is bound.
// Activation loads the module the first time and puts the focus on switch
// 1's list; leaving the page reads the controls and checks the grid;
// Alt+E reaches the page as command 32799. Qt's own tooltips and help.
//
// A page (IxtalEventPage, PexinEventPage, ...) gives its template, its
// model and the lists of its own.
#pragma once

#include <functional>
#include <memory>

#include "TolkCommon/controls/EditorPage.h"
#include "TolkEditMgr/pages/EventPageControls.h"
#include "TolkEditMgr/pages/EventPageModel.h"
#include "TolkEditMgr/pages/PageWidget.h"

class EventPageWidget : public EditorPage {
    Q_OBJECT

public:
    ~EventPageWidget() override;

    EventPageModel& EventModel() { return *m_model; }
    EventPageControls& Controls() { return *m_controls; }

    void LoadFromMethod() override { m_model->LoadFromMethod(); }
    void SaveToMethod() override { m_model->SaveToMethod(); }
    bool CompleteEdit() override { return m_model->CompleteEdit(); }
    bool OnSetActive() override;
    bool OnKillActive() override { return m_model->OnKillActive(); }
    bool OnCommand(unsigned int commandId) override { return m_controls->OnCommand(commandId); }

protected:
    using ModelMaker = std::function<std::unique_ptr<EventPageModel>(PageOwner& owner)>;

    // Template `templateId` with the switch group `groupWidth` dialog units
    // wide and the grid window `gridId`.
    EventPageWidget(unsigned templateId, QDialog* dialog, std::unique_ptr<PageOwner> owner,
                    const ModelMaker& makeModel, unsigned gridId, int groupWidth);

    PageTemplate& Layout() { return m_layout; }

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;

private:
    std::unique_ptr<PageOwner> m_owner;
    std::unique_ptr<EventPageModel> m_model;
    EditorPageWindow m_window{*this};
    PageTemplate m_layout;
    std::unique_ptr<EventPageControls> m_controls;
    unsigned m_gridId;
};
