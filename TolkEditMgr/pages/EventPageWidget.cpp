#include "TolkEditMgr/pages/EventPageWidget.h"

EventPageWidget::EventPageWidget(unsigned templateId, QDialog* dialog,
                                 std::unique_ptr<PageOwner> owner, const ModelMaker& makeModel,
                                 unsigned gridId, int groupWidth)
    : EditorPage(templateId, dialog),
      m_owner(std::move(owner)),
      m_model(makeModel(*m_owner)),
      m_layout(this, "Events", 324, 190),
      m_controls(std::make_unique<EventPageControls>(*this, m_layout, m_model->Core(), groupWidth)),
      m_gridId(gridId) {
    m_model->SetWindow(&m_window);
}

EventPageWidget::~EventPageWidget() {
    DeleteChildren(this);
}

void EventPageWidget::OnInitDialog() {
    m_model->SetUp();
    m_controls->CreateGridView(m_gridId);
    m_controls->FillChoices(m_model->ModuleValues().choices);
}

bool EventPageWidget::OnSetActive() {
    EditorPage::OnSetActive();
    m_model->OnSetActive();
    m_controls->FocusFirstSwitch();
    return true;
}

void EventPageWidget::DoDataExchange(CDataExchange* exchange) {
    m_controls->Exchange(exchange);
}
