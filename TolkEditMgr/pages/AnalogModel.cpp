/*
 * Carries the two chart-output choices between the pump module and a pair of list positions.
 * Loading fills the positions and shows them; completing the edit reads the controls back and then
 * saves.
 */
#include "TolkEditMgr/pages/AnalogModel.h"

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

AnalogModel::AnalogModel(PageOwner& owner, int slot) : PageModel(owner), m_slot(slot) {}

IxtalParameters& AnalogModel::Module() {
    return *Method().GetIxtalModule(m_slot, true);
}

ChoiceVariables AnalogModel::Outputs(IxtalParameters& module) {
    return {&module.Analog1, &module.Analog2};
}

void AnalogModel::LoadFromMethod() {
    m_positions = StoredChoicePositions(Outputs(Module()));
    ShowValues();
    m_loaded = true;
}

void AnalogModel::SaveToMethod() {
    const ChoiceVariables outputs = Outputs(Module());
    // Stops an unchanged page from marking the method modified.
    if (!ChoicePositionsDiffer(outputs, m_positions)) return;
    SaveChoicePositions(outputs, m_positions);
    Owner().SetModified();
}

bool AnalogModel::CompleteEdit() {
    // A page that was never loaded has nothing to save.
    if (!m_loaded) return true;
    if (!UpdateData(true)) return false;
    SaveToMethod();
    return true;
}
