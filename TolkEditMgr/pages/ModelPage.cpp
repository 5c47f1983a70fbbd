/*
 * Ties owner, model and window together: the owner comes first because the model is made from it,
 * and the window is handed over last.
 */
#include "TolkEditMgr/pages/ModelPage.h"

ModelPage::ModelPage(unsigned templateId, QDialog* dialog, std::unique_ptr<PageOwner> owner,
                     const ModelMaker& makeModel)
    : EditorPage(templateId, dialog), m_owner(std::move(owner)), m_model(makeModel(*m_owner)) {
    m_model->SetWindow(&m_window);
}

ModelPage::~ModelPage() {
    DeleteChildren(this);
}

bool ModelPage::OnSetActive() {
    EditorPage::OnSetActive();
    m_model->OnSetActive();
    OnActivated();
    return true;
}
