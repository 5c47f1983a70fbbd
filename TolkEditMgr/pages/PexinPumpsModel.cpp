/*
 * Moves pump values between the method's Pexin module, the system configuration and the page.
 * ReadConfiguration has to come before LoadFromMethod, because it fetches the pressure factor by
 * which the limits are localized. CompleteEdit reads the controls, stores the solvent names and
 * lets SaveToMethod write the pumps if a value differs. ApplyPumpConfiguration needs no page: it
 * works on the module it is given and asks PexinEventModel which pumps take flow events.
 */
#include "TolkEditMgr/pages/PexinPumpsModel.h"

#include <exception>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/pages/PexinEventModel.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

namespace {

// Stored flows below this (the unset marker too) show as 0.
constexpr float kSmallestFlow = 0.00005f;

}  // namespace

PexinPumpsModel::PexinPumpsModel(PageOwner& owner) : PageModel(owner) {}

PexinParameters& PexinPumpsModel::Module() {
    return *Method().GetPexinModule(true);
}

void PexinPumpsModel::ReadConfiguration() {
    const std::string system = Owner().SystemConfiguration();
    PexinParameters& module = Module();
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        Pump& values = PumpAt(pump);
        values.name = PexinPumpName(system, pump);
        values.enabled = PexinPumpEnabled(system, pump, 1);
        const std::string contributor = PexinPumpContributor(system, pump);
        // A reference into the module, so the assignments below change the method's own
        // contribution as soon as the page is set up.
        HalvorXmlString& contribution = *PexinPump(module, pump).flowContribution;
        if (values.enabled) {
            contribution = contributor.c_str();
            values.contributionText =
                contributor == "None" ? std::string() : "Flow Contribution: " + contributor;
        } else {
            // contributionText is not touched here, so it stays empty for a pump that is disabled
            // on the first read.
            contribution = "None";
        }
    }
    for (MruList& list : m_solventLists) list.GetRegistrySolvents("Zolan", "Solvents");
    for (MruList& list : m_solventLists) list.Populate();
    GetRegistryPressureUnits(m_pressureUnit, &m_pressureFactor, nullptr);
}

void PexinPumpsModel::LoadFromMethod() {
    PexinParameters& module = Module();
    try {
        for (int pump = 0; pump < kPexinPumpCount; ++pump) {
            const PexinPumpMembers members = PexinPump(module, pump);
            // Localizing works on the module's own limits and has to be done before the next loop
            // copies them. Differs later compares the page with these same localized members.
            members.lowPressureLimit->Localize(m_pressureFactor);
            members.highPressureLimit->Localize(m_pressureFactor);
        }
        for (int pump = 0; pump < kPexinPumpCount; ++pump) {
            const PexinPumpMembers members = PexinPump(module, pump);
            Pump& values = PumpAt(pump);
            values.flow = *members.flow;
            // A flow of 0.00004 becomes 0, while 0.00005 itself is kept.
            if (values.flow < kSmallestFlow) values.flow = 0;
            values.solvent = static_cast<const char*>(*members.solventName);
            values.lowLimit = *members.lowPressureLimit;
            values.highLimit = *members.highPressureLimit;
        }
    } catch (const std::exception& error) {
        DiagnosticLog(DiagError, "Editor", "Reading the Lusk pumps failed: %.200s", error.what());
    }
    ShowValues();
    // Until this is set, CompleteEdit leaves the method alone.
    m_loaded = true;
}

bool PexinPumpsModel::Differs(PexinParameters& module) {
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        const PexinPumpMembers members = PexinPump(module, pump);
        const Pump& values = PumpAt(pump);
        // Flow and solvent are compared exactly, the limits as int, the type in which the page
        // holds them. One difference in one pump is enough for SaveToMethod to write the values of
        // all pumps.
        if (*members.flow != values.flow || *members.solventName != values.solvent ||
            static_cast<int>(*members.lowPressureLimit) != values.lowLimit ||
            static_cast<int>(*members.highPressureLimit) != values.highLimit) {
            return true;
        }
    }
    return false;
}

void PexinPumpsModel::SaveToMethod() {
    PexinParameters& module = Module();
    try {
        // Without a difference nothing is written and the owner is not told of a modification.
        if (!Differs(module)) return;
        for (int pump = 0; pump < kPexinPumpCount; ++pump)
            *PexinPump(module, pump).flow = PumpAt(pump).flow;
        for (int pump = 0; pump < kPexinPumpCount; ++pump) {
            *PexinPump(module, pump).solventName = PumpAt(pump).solvent.c_str();
        }
        for (int pump = 0; pump < kPexinPumpCount; ++pump) {
            *PexinPump(module, pump).lowPressureLimit = PumpAt(pump).lowLimit;
        }
        for (int pump = 0; pump < kPexinPumpCount; ++pump) {
            *PexinPump(module, pump).highPressureLimit = PumpAt(pump).highLimit;
        }
    } catch (const std::exception& error) {
        DiagnosticLog(DiagError, "Editor", "Saving the Lusk pumps failed: %.200s", error.what());
        return;
    }
    Owner().SetModified();
}

bool PexinPumpsModel::CompleteEdit() {
    // A page that was never loaded holds only default values, which must not overwrite the method;
    // true lets the edit end normally.
    if (!m_loaded) return true;
    // When the controls cannot be read, the edit stops before the solvent list or the method is
    // touched.
    if (!UpdateData(true)) return false;
    // All the lists were filled from the same registry entry, so the names of every pump go
    // through pump A's list and are written back once.
    MruList& listA = SolventList(0);
    for (const Pump& values : m_pumps) listA.UpdateComboList(values.solvent);
    listA.UpdateRegistrySolvents();
    SaveToMethod();
    return true;
}

bool PexinPumpsModel::ApplyPumpConfiguration(PexinParameters* module, const std::string& system,
                                             bool* cleared) {
    // Set before the null check, so that the caller gets a defined answer on every return.
    if (cleared) *cleared = false;
    if (!module) return true;
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        const bool enabled = PexinPumpEnabled(system, pump, 1);
        const std::string contributor = PexinPumpContributor(system, pump);
        *PexinPump(*module, pump).flowContribution = enabled ? contributor.c_str() : "None";
    }
    // The flow events' values read only with their choices.
    module->AddFlowEventChoices();
    ZolanEvents& events = module->Events;
    const int rows = events.GetRowCount(true, nullptr);
    // RunEvents is tested again for each row. Clearing it below therefore ends the loop: no row is
    // read after RemoveAll although `rows` still holds the old count, and the message appears
    // once. With run events off from the start, no row is looked at.
    for (int row = 0; row < rows && static_cast<bool>(module->RunEvents); ++row) {
        const int event = events.Event[row];
        // With the flow events 7 to 9, event 8 gives pump 1, which is B, and event 6 gives -1,
        // which is no flow event and is passed over.
        const int pump = event - PexinParameters::kFirstFlowEvent;
        if (pump < 0 || pump >= kPexinPumpCount) continue;
        // Being enabled is not enough here: an enabled pump whose contributor is other than "None"
        // also fails this test, and its event clears the table.
        if (PexinEventModel::IsFlowEventPump(pump, system)) continue;
        module->RunEvents = false;
        events.RemoveAll(nullptr);
        if (cleared) *cleared = true;
        tolk::ShowMessageBox("Pexin events have been cleared.", "", tolk::MessageBoxIcon::Default);
    }
    return true;
}
