/*
 * Adapts the event page to the Pexin module and its pump configuration. SetUp offers a flow event
 * for the pumps that qualify and remembers every pump's contributor. On saving, BeforeSave applies
 * the pump configuration to the module and reloads the page if that withdrew events, while
 * SaveMore writes the remembered contributors, which are those read at SetUp.
 */
#include "TolkEditMgr/pages/PexinEventModel.h"

#include "Platform/text/Utf.h"
#include "TolkEditMgr/pages/PexinPumpsModel.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"

PexinEventModel::PexinEventModel(PageOwner& owner, int moduleIndex)
    : EventPageModel(owner, EventGrid::kPexin, moduleIndex, kSwitchCount) {}

PexinParameters& PexinEventModel::Module() {
    return *Method().GetPexinModule(true);
}

EventPageValues PexinEventModel::ModuleValues() {
    return SwitchesAndEvents(Module());
}

bool PexinEventModel::IsFlowEventPump(int pump, const std::string& system) {
    // The result is not used: the read is there for its side effect of writing "Pexin_1" when the
    // value is missing.
    GetConfigString(kZolanConfigurationsKey, system + "\\Pexin", "", "Pexin_1");
    // A missing `Enable` counts as off here, and a pump that feeds line "%A" or "%B" gets no flow
    // event of its own.
    return PexinPumpEnabled(system, pump, 0, true) && PexinPumpContributor(system, pump) == "None";
}

void PexinEventModel::ReadFlowContributions() {
    const std::string system = Owner().SystemConfiguration();
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        m_contributions[static_cast<size_t>(pump)] = PexinPumpContributor(system, pump);
    }
}

void PexinEventModel::SetUp() {
    EventPageModel::SetUp();
    ReadFlowContributions();
    EventGrid& grid = Grid();
    grid.ResetEventChoices();
    const std::string system = Owner().SystemConfiguration();
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        if (!IsFlowEventPump(pump, system)) continue;
        const std::string text = std::string("Set Flow ") + PexinPumpLetter(pump);
        // Pump 1 gives "Set Flow B" with the number kFirstFlowEvent + 1. A skipped pump leaves a
        // gap, so a number stands for the same pump whichever others are enabled.
        grid.AddEventChoice(tolk::Utf8ToUtf16(text), PexinParameters::kFirstFlowEvent + pump);
    }
}

void PexinEventModel::BeforeSave() {
    bool cleared = false;
    PexinPumpsModel::ApplyPumpConfiguration(&Module(), Owner().SystemConfiguration(), &cleared);
    // With nothing withdrawn, the page keeps its values as edited.
    if (!cleared) return;
    // The withdrawn events stay withdrawn: the box and rows as stored now.
    Core().LoadRunEvents(ModuleValues());
    ShowValues();
}

void PexinEventModel::SaveMore() {
    PexinParameters& module = Module();
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        *PexinPump(module, pump).flowContribution =
            m_contributions[static_cast<size_t>(pump)].c_str();
    }
}
