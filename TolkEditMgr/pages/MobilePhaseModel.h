// MobilePhaseModel: the base of the mobile-phase pages' models (Ixtal,
// Fennick and Tamber pumps) over their MobilePhaseCore: the set-up of the
// grid, the solvent list and the pressure unit; leaving the page (the
// controls read, the grid checked); a solvent combo left (the names stored
// in the list at once); and completing the edit: the controls read (a
// failure keeps the edit open), the grid's table check, the page's solvent
// names put at the head of the list, which is stored, then SaveToMethod.
#pragma once

#include "TolkEditMgr/pages/MobilePhaseCore.h"
#include "TolkEditMgr/pages/PageModel.h"

class MobilePhaseModel : public PageModel {
public:
    // The grid of `gridKind` (GradientGrid::Kind) for pump slot `slot`, and
    // `solventCount` solvent combos.
    MobilePhaseModel(PageOwner& owner, int gridKind, int slot, int solventCount)
        : PageModel(owner), m_core(gridKind, slot, solventCount), m_slot(slot) {}

    int Slot() const { return m_slot; }
    MobilePhaseCore& Core() { return m_core; }
    GradientGrid& Grid() { return m_core.Grid(); }

    // The page's set-up: the grid on the module's gradient table, the
    // solvent list and the pressure unit.
    virtual void SetUp();

    bool CompleteEdit() override;
    // Leaving the page: the controls read and the grid checked.
    bool OnKillActive();
    // A solvent combo lost the focus: every combo's text to the head of the
    // shared list, which is stored.
    void OnSolventKillFocus();

protected:
    MobilePhaseCore m_core;

private:
    int m_slot;
};
