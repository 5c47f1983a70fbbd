/*
 * Carries an event page's values from the method to the controls and back, the way back stopping
 * at the first check that fails.
 */
#include "TolkEditMgr/pages/EventPageModel.h"

void EventPageModel::SetUp() {
    Grid().BindToMethod(nullptr, &Method());
    Grid().OnInitialGridUpdate();
}

void EventPageModel::LoadFromMethod() {
    m_core.Load(ModuleValues());
    LoadOwnValues();
    ShowValues();
    m_loaded = true;
}

void EventPageModel::SaveToMethod() {
    const EventPageValues values = ModuleValues();
    if (!m_core.Differs(values) && !OwnValuesDiffer()) return;
    SaveMore();
    m_core.Save(values);
    Owner().SetModified();
}

bool EventPageModel::CompleteEdit() {
    // A page that was never loaded holds no module values, and saving it would overwrite the
    // module, so it counts as complete.
    if (!m_loaded || !HasWindow()) return true;
    if (!UpdateData(true)) return false;
    if (!Grid().ValidateTable(true)) return false;
    BeforeSave();
    SaveToMethod();
    return true;
}

bool EventPageModel::OnKillActive() {
    if (!HasWindow()) return true;
    return UpdateData(true) && Grid().ValidateTable(true);
}
