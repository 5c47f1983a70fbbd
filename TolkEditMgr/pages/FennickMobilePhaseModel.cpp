/*
 * Copies a Fennick module's limits, solvent names and gradient into page values, and writes them
 * all back when any one differs.
 */
#include "TolkEditMgr/pages/FennickMobilePhaseModel.h"

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

FennickParameters& FennickMobilePhaseModel::Module() {
    return *Method().GetFennickModule(Slot(), true);
}

void FennickMobilePhaseModel::LoadFromMethod() {
    FennickParameters& module = Module();
    // The limits are localized before they are copied, since lowLimit and highLimit hold local
    // pressure units.
    m_core.LocalizeLimits({&module.LowPressureLimit, &module.HighPressureLimit});
    lowLimit = module.LowPressureLimit;
    highLimit = module.HighPressureLimit;
    solventA = static_cast<const char*>(module.SolventNameA);
    solventB = static_cast<const char*>(module.SolventNameB);
    m_core.LoadGradient(module.Gradient, true);
    ShowValues();
    m_loaded = true;
}

bool FennickMobilePhaseModel::Differs(FennickParameters& module) {
    // Limits are compared as int, the type in which the page keeps them.
    return static_cast<int>(module.LowPressureLimit) != lowLimit ||
           static_cast<int>(module.HighPressureLimit) != highLimit ||
           module.SolventNameA != solventA || module.SolventNameB != solventB ||
           m_core.GradientDiffers(module.Gradient);
}

void FennickMobilePhaseModel::SaveToMethod() {
    FennickParameters& module = Module();
    // Without a difference the method is neither written nor marked as modified.
    if (!Differs(module)) return;
    module.LowPressureLimit = lowLimit;
    module.HighPressureLimit = highLimit;
    module.SolventNameA = solventA.c_str();
    module.SolventNameB = solventB.c_str();
    m_core.SaveGradient(module.Gradient);
    Owner().SetModified();
}
