/*
 * Joins an event page's controls to its model: the constructor builds them, initialization binds
 * and fills them, and each exchange is passed on to them.
 */
#include "TolkEditMgr/pages/EventPageWidget.h"

// m_controls is built from m_layout, so m_layout must stay declared before it.
EventPageWidget::EventPageWidget(unsigned templateId, QDialog* dialog,
                                 std::unique_ptr<PageOwner> owner, const ModelMaker& makeModel,
                                 unsigned gridId, const EventPageLayout& places)
    : ModelPage(templateId, dialog, std::move(owner), makeModel),
      m_layout(this, "Events", 324, 190),
      m_controls(std::make_unique<EventPageControls>(*this, m_layout, EventModel().Core(), places)),
      m_gridId(gridId) {}

void EventPageWidget::OnInitDialog() {
    EventModel().SetUp();
    m_controls->CreateGridView(m_gridId);
    m_controls->FillChoices(EventModel().ModuleValues().choices);
}

void EventPageWidget::DoDataExchange(CDataExchange* exchange) {
    m_controls->Exchange(exchange);
}
