/*
 * Sets up a mobile-phase page and guards leaving and completing it: a failed read or grid check
 * returns false before anything is stored, and without a window both succeed at once.
 */
#include "TolkEditMgr/pages/MobilePhaseModel.h"

void MobilePhaseModel::SetUp() {
    Grid().AttachToPage(nullptr, &Method());
    m_core.LoadSolventList();
    m_core.ReadPressureUnits();
}

bool MobilePhaseModel::CompleteEdit() {
    if (!m_loaded || !HasWindow()) return true;
    if (!UpdateData(true)) return false;
    if (!Grid().ValidateTable(true)) return false;
    m_core.StoreSolventList();
    SaveToMethod();
    return true;
}

bool MobilePhaseModel::OnKillActive() {
    if (!HasWindow()) return true;
    return UpdateData(true) && Grid().ValidateTable(true);
}

void MobilePhaseModel::OnSolventKillFocus() {
    UpdateData(true);
    m_core.StoreSolventList();
}
