/*
 * Copies the Tamber module's mobile phase values into plain members for the page and writes them
 * back when something changed. LoadFromMethod fills the members and hands the gradient to m_core.
 * SaveToMethod first asks Differs, and a single difference makes it write everything and mark the
 * owner modified. Solvents and sparge flags go through arrays of pointers into the module, so that
 * one index serves both sides.
 */
#include "TolkEditMgr/pages/TamberMobilePhaseModel.h"

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

namespace {

// The order A to D must match that of SpargeFlags and of the page's control arrays, since index i
// stands for the same solvent in each.
std::array<HalvorXmlString*, TamberMobilePhaseModel::kSolventCount> SolventNames(
    TamberParameters& module) {
    return {&module.SolventNameA, &module.SolventNameB, &module.SolventNameC, &module.SolventNameD};
}

std::array<HalvorXmlBool*, TamberMobilePhaseModel::kSolventCount> SpargeFlags(
    TamberParameters& module) {
    return {&module.SpargeA, &module.SpargeB, &module.SpargeC, &module.SpargeD};
}

int Flag(HalvorXmlBool& flag) {
    // Gives exactly 0 or 1, so that Differs can compare it with the sparge values as integers.
    return static_cast<bool>(flag) ? 1 : 0;
}

}  // namespace

TamberParameters& TamberMobilePhaseModel::Module() {
    return *Method().GetTamberModule(Slot(), true);
}

void TamberMobilePhaseModel::LoadFromMethod() {
    TamberParameters& module = Module();
    // Comes before the limits are read, so that the members take them in the local pressure unit.
    m_core.LocalizeLimits({&module.LowPressureLimit, &module.HighPressureLimit});
    lowLimit = module.LowPressureLimit;
    highLimit = module.HighPressureLimit;
    const auto names = SolventNames(module);
    const auto flags = SpargeFlags(module);
    for (size_t i = 0; i < kSolventCount; ++i) {
        solvents[i] = static_cast<const char*>(*names[i]);
        sparge[i] = Flag(*flags[i]);
    }
    spargeRate = module.SpargeRate;
    m_core.LoadGradient(module.Gradient, true);
    ShowValues();
    m_loaded = true;
}

bool TamberMobilePhaseModel::Differs(TamberParameters& module) {
    if (static_cast<int>(module.LowPressureLimit) != lowLimit ||
        static_cast<int>(module.HighPressureLimit) != highLimit) {
        return true;
    }
    const auto names = SolventNames(module);
    const auto flags = SpargeFlags(module);
    for (size_t i = 0; i < kSolventCount; ++i) {
        if (*names[i] != solvents[i] || Flag(*flags[i]) != sparge[i]) return true;
    }
    // The gradient is compared last, and only when the single values are all equal.
    return static_cast<int>(module.SpargeRate) != spargeRate ||
           m_core.GradientDiffers(module.Gradient);
}

void TamberMobilePhaseModel::SaveToMethod() {
    TamberParameters& module = Module();
    // Without a difference neither the module nor the owner's modified state is touched.
    if (!Differs(module)) return;
    module.LowPressureLimit = lowLimit;
    module.HighPressureLimit = highLimit;
    const auto names = SolventNames(module);
    for (size_t i = 0; i < kSolventCount; ++i) *names[i] = solvents[i].c_str();
    const auto flags = SpargeFlags(module);
    for (size_t i = 0; i < kSolventCount; ++i) *flags[i] = sparge[i] != 0;
    module.SpargeRate = spargeRate;
    m_core.SaveGradient(module.Gradient);
    Owner().SetModified();
}
