/*
 * Holds editable copies of an Ixtal module's values and writes them back only when something
 * differs. LoadFromMethod has to come first: it sums the Pexin flows, fills the copies and the
 * grid, and sets m_loaded, without which CompleteEdit does nothing. The gradient is kept in the
 * grid and in the module's table, and the check, the save and the view switches move rows between
 * the two, with m_gridShowsPumpValues telling which rows the grid holds.
 */
#include "TolkEditMgr/pages/IxtalMobilePhaseModel.h"

#include "TolkEditMgr/pages/PexinConfiguration.h"
#include "TolkEditMgr/pages/PexinPumpsModel.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

IxtalParameters& IxtalMobilePhaseModel::Module() {
    return *Method().GetIxtalModule(Slot(), true);
}

void IxtalMobilePhaseModel::SetUp() {
    Module();
    MobilePhaseModel::SetUp();
    m_pumpOnly = false;
    m_viewReturn = false;
}

// Sums the flows for each line; a pump whose contribution is neither "%A" nor "%B" counts for
// neither. Flows of 0.2 and 0.3 into "%A" raise m_pexinIntoA by 0.5. The sums are added to, not
// reset, so LoadFromMethod zeroes them before calling.
void IxtalMobilePhaseModel::AddPexinFlows() {
    PexinParameters* pexin = Method().GetPexinModule(false);
    if (!pexin) return;
    PexinPumpsModel::ApplyPumpConfiguration(pexin, Owner().SystemConfiguration());
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        const PexinPumpMembers members = PexinPump(*pexin, pump);
        const std::string contribution = static_cast<const char*>(*members.flowContribution);
        if (contribution == "%A") m_pexinIntoA += static_cast<float>(*members.flow);
        if (contribution == "%B") m_pexinIntoB += static_cast<float>(*members.flow);
    }
}

void IxtalMobilePhaseModel::LoadFromMethod() {
    m_pexinIntoA = m_pexinIntoB = 0;
    IxtalParameters& module = Module();
    if (Slot() == 0) AddPexinFlows();
    // Has to precede the reads of both limits below, or lowLimit and highLimit would hold psi
    // instead of local units.
    m_core.LocalizeLimits({&module.LowPressureLimit, &module.HighPressureLimit});
    comment = static_cast<const char*>(Method().Comment);
    // The module counts valve positions from 1, the page from 0: a stored 2 becomes 1, which is
    // A2. SaveToMethod adds the 1 back.
    lineAValve = static_cast<int>(module.FlowSourceA) - 1;
    lineBValve = static_cast<int>(module.FlowSourceB) - 1;
    lowLimit = module.LowPressureLimit;
    highLimit = module.HighPressureLimit;
    sealWashPeriod = module.SealWashPeriod;
    solventA = static_cast<const char*>(module.SolventNameA);
    solventB = static_cast<const char*>(module.SolventNameB);
    m_core.LoadGradient(module.Gradient, true);
    m_gridShowsPumpValues = false;
    ShowValues();
    m_loaded = true;
}

// Once the check has written the grid's rows to the table, comparing the two finds no difference;
// m_gradientStored then keeps the change from being missed.
bool IxtalMobilePhaseModel::Differs(IxtalParameters& module) {
    return Method().Comment != comment || static_cast<int>(module.FlowSourceA) != lineAValve + 1 ||
           static_cast<int>(module.FlowSourceB) != lineBValve + 1 ||
           static_cast<int>(module.LowPressureLimit) != lowLimit ||
           static_cast<int>(module.HighPressureLimit) != highLimit ||
           module.SealWashPeriod != sealWashPeriod || module.SolventNameA != solventA ||
           module.SolventNameB != solventB || m_gradientStored ||
           m_core.GradientDiffers(module.Gradient);
}

void IxtalMobilePhaseModel::SaveToMethod() {
    IxtalParameters& module = Module();
    if (!Differs(module)) return;
    Method().Comment = comment.c_str();
    module.FlowSourceA = lineAValve + 1;
    module.FlowSourceB = lineBValve + 1;
    module.LowPressureLimit = lowLimit;
    module.HighPressureLimit = highLimit;
    module.SealWashPeriod = sealWashPeriod;
    module.SolventNameA = solventA.c_str();
    module.SolventNameB = solventB.c_str();
    m_core.SaveGradient(module.Gradient);
    m_gradientStored = false;
    Owner().SetModified();
}

bool IxtalMobilePhaseModel::CompleteEdit() {
    if (!m_loaded || !HasWindow()) return true;
    // Pump Only rows are this pump's share, so the table's rows go back into the grid before the
    // save reads it. m_pumpOnly stays set, which makes the check below return true at once; it
    // already passed when the view was entered.
    if (Slot() == 0 && m_pumpOnly) ReloadGradient();
    if (!UpdateData(true)) return false;
    if (!Grid().ValidateTable(true)) return false;
    OnSolventKillFocus();
    if (Slot() == 0 && !ValidateSystemGradient(false, true)) return false;
    SaveToMethod();
    return true;
}

void IxtalMobilePhaseModel::OnSetActive() {
    OnSystem();
    PageModel::OnSetActive();
}

void IxtalMobilePhaseModel::ReloadGradient() {
    m_core.LoadGradient(Module().Gradient, false);
    m_gridShowsPumpValues = false;
}

std::vector<GradientPoint> IxtalMobilePhaseModel::TableRows(IxtalParameters& module) {
    ZolanGradient& table = module.Gradient;
    std::vector<GradientPoint> rows;
    const int count = table.GetRowCount(true, nullptr);
    for (int row = 0; row < count; ++row) {
        rows.push_back({static_cast<float>(table.Time[row]), static_cast<float>(table.Flow[row]),
                        static_cast<float>(table.CompositionB[row]),
                        static_cast<int>(table.Curve[row])});
    }
    return rows;
}

bool IxtalMobilePhaseModel::ValidateSystemGradient(bool convert, bool skipWhenPumpOnly) {
    if (skipWhenPumpOnly && m_pumpOnly) return true;
    if (convert) UpdateData(true);
    IxtalParameters& module = Module();
    if (m_core.GradientDiffers(module.Gradient)) {
        m_core.SaveGradient(module.Gradient);
        m_gradientStored = true;
    }
    // The check reads the table, not the grid, which is why changed rows are stored just above.
    const SystemGradientCheck check =
        CheckSystemGradient(TableRows(module), m_pexinIntoA, m_pexinIntoB);
    if (!check.passed) {
        // With m_viewReturn set, OnSystem leaves m_pumpOnly alone and only reloads a grid that
        // shows pump values, so the row marked next is one of the system gradient. The row is
        // passed counted from 1: failedRow 0 becomes 1.
        m_viewReturn = true;
        OnSystem();
        m_viewReturn = false;
        Grid().ShowRowError(unsigned(check.failedRow) + 1, check.message);
        return false;
    }
    if (convert) {
        // Only the grid's contents are replaced here; the table is left as it is, so
        // ReloadGradient can bring its rows back.
        Grid().ClearGrid();
        m_gridShowsPumpValues = true;
        for (size_t i = 0; i < check.pumpRows.size(); ++i) {
            const GradientPoint& row = check.pumpRows[i];
            Grid().AppendRowValues(int(i), row.time, row.flow, row.compositionB, row.curve, true);
        }
    }
    return true;
}

void IxtalMobilePhaseModel::OnPumpOnly() {
    m_pumpOnly = ValidateSystemGradient(true, false);
    if (!m_pumpOnly && m_gridShowsPumpValues) ReloadGradient();
}

void IxtalMobilePhaseModel::OnSystem() {
    if (!m_viewReturn) m_pumpOnly = false;
    if (m_gridShowsPumpValues) ReloadGradient();
}
