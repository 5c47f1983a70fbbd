// CopyIntoXML: the records of the status document into the status-detail
// document, family by family.
#include <optional>

#include "Platform/registry/RegistryStore.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkInstr/status/StatusDisplayNames.h"
#include "TolkInstr/status/ZolanStatusDocument.h"

namespace {

// The system configuration whose Pexin pumps are asked whether they
// contribute to the system's flow.
constexpr const char* kContributorSystem = "Vordel_1";

// A pressure as the whole number the documents hold.
int WholePressure(float pressure) {
    return tolk::TruncateToInt(pressure);
}

// The system state a Tamber pump in slot 1 gives: 3 for an alarm, 2 while a
// run is in progress (status type 1, or a run clock past 0.01 min), else 1.
int TamberSystemState(const CTamberStatus& status) {
    // The alarm test comes first: type 4 with a run clock of 0.5 gives 3, while type 0 with the
    // same clock gives 2.
    if (status.m_nStatusType != 0 && status.m_nStatusType != 1) return 3;
    if (status.m_nStatusType == 1 || status.m_fRunClock > 0.01f) return 2;
    return 1;
}

// The system state a Fennick pump in slot 1 gives; none for a pump state
// the system does not show.
std::optional<int> FennickSystemState(const FennickStatusEntry& entry) {
    // An error outranks the pump state. Without one, idle and gradient complete give 1, running
    // and waiting for trigger give 2, and a state such as 7 gives no value.
    if (entry.error != 0) return 3;
    if (entry.state == 0 || entry.state == 2) return 1;
    if (entry.state == 1 || entry.state == 3) return 2;
    return std::nullopt;
}

void LogSystemLevel(const char* family, bool muxed, int slot) {
    DiagnosticLog(DiagDebug, "DEBUG", "CopyIntoXML: %s muxed=%s, i=%d", family,
                  muxed ? "yes" : "no", slot);
}

}  // namespace

// The values one pump in slot 1 supplies for the top level of the document. The copy methods fill
// it with positional braces, so the field order is part of the contract: swapping two fields of
// the same type still compiles but sends values to the wrong elements.
struct CZolanStatusDocument::SystemLevel {
    std::optional<int> state;  // none: "State" stays as it is
    float flow = 0;
    float composition[4] = {};
    float runTime = 0;
    int pressure = 0;
    int flowSourceA = 0;
    int flowSourceB = 0;
    int ventState = 0;
};

// CopyPexin runs first because its result is added to the system flow of the three pump families
// after it. Ixtal, Tamber and Fennick each write the system level when their first module exists,
// so with several present the last in this order wins. On an exception the result is false, and
// elements and presence flags written until then stay.
bool CZolanStatusDocument::CopyIntoXML() {
    // The modules' display names are read at one look at the registry: one
    // document names its modules from one version of the settings.
    tolk::RegistryReadTogether together;
    try {
        const float contributorFlow = CopyPexin();
        CopyIxtal(contributorFlow);
        CopyTamber(contributorFlow);
        CopyFennick(contributorFlow);
        CopyRivok();
        CopyBrannockAndCorrin();
        return true;
    } catch (...) {
        return false;
    }
}

void CZolanStatusDocument::WriteSystemLevel(const SystemLevel& level) {
    ZolanXmlStatusDetail& d = m_detail;
    // Without a state the element keeps what it held, possibly the value an earlier family wrote
    // in the same copy; the other elements are overwritten regardless.
    if (level.state) d.State = *level.state;
    d.Flow = level.flow;
    d.CompositionA = level.composition[0];
    d.CompositionB = level.composition[1];
    d.CompositionC = level.composition[2];
    d.CompositionD = level.composition[3];
    d.RunTime = level.runTime;
    d.Pressure = level.pressure;
    d.FlowSourceA = level.flowSourceA;
    d.FlowSourceB = level.flowSourceB;
    d.VentState = level.ventState;
}

// Returns the summed flow of the contributing pumps, or 0 without a Pexin module. Flows of 0.5, 0
// and 0.25 with both running pumps contributing give 0.75.
float CZolanStatusDocument::CopyPexin() {
    PexinXmlStatusDetail* module = m_detail.GetPexinModule("Pexin", false);
    m_pexinPresent = module != nullptr;
    if (!module) return 0;
    float contributorFlow = 0;
    module->State = m_pexin.state;
    for (int pump = 0; pump < 3; ++pump) {
        const float flow = m_pexin.flow[pump];
        module->Flow[pump] = flow;
        // A pump without positive flow is skipped before the contributor lookup. The lookup uses
        // the fixed system name, not the pump index of this document.
        if (flow > 0 && PexinXmlStatusDetail::IsContributor(pump, kContributorSystem)) {
            contributorFlow += flow;
        }
        // The localization mode is set before the assignment so that it is in force when the value
        // is stored; PressureOf sets the same mode for reading.
        module->Pressure[pump].OverrideLocalization(HalvorXmlVariable::LocalizeReverse);
        module->Pressure[pump] = WholePressure(m_pexin.pressure[pump]);
        // Pump 0, 1 or 2 becomes the letter A, B or C that picks the pump's own name.
        module->Name[pump] =
            StatusDisplayName(m_pumpIndex, "Pexin", static_cast<char>('A' + pump)).c_str();
    }
    return contributorFlow;
}

// Slots from CopiedSlots() on are left alone, presence flags included.
void CZolanStatusDocument::CopyIxtal(float contributorFlow) {
    for (int slot = 0; slot < CopiedSlots(); ++slot) {
        const std::string name = tolk::Format("Vordel%d", slot + 1);
        IxtalXmlStatusDetail* module = m_detail.GetIxtalModule(name.c_str(), false);
        // Stored before the skip, so a module that has gone resets its flag to false.
        m_ixtalPresent[slot] = module != nullptr;
        if (!module) continue;
        const IxtalStatusEntry& entry = m_ixtal[slot];
        if (slot == 0) {
            LogSystemLevel("Ixtal", Muxed(), slot + 1);
            // The system flow includes the contributors while the module's own Flow below does
            // not: 0.75 from Pexin and 1.0 here give 1.75 for the system and 1.0 for the module.
            // The pump's state goes in unmapped, unlike those of Tamber and Fennick.
            WriteSystemLevel({entry.state,
                              contributorFlow + entry.flow,
                              {entry.compositionA, entry.compositionB, 0, 0},
                              entry.runTime,
                              WholePressure(entry.pressure),
                              entry.flowSourceA,
                              entry.flowSourceB,
                              entry.ventState});
        }
        module->State = entry.state;
        module->Flow = entry.flow;
        module->Pressure.OverrideLocalization(HalvorXmlVariable::LocalizeReverse);
        module->Pressure = WholePressure(entry.pressure);
        module->CompositionA = entry.compositionA;
        module->CompositionB = entry.compositionB;
        module->RunTime = entry.runTime;
        module->FlowSourceA = entry.flowSourceA;
        module->FlowSourceB = entry.flowSourceB;
        module->VentState = entry.ventState;
        module->Name = StatusDisplayName(m_pumpIndex, name).c_str();
    }
}

// Works slot by slot like CopyIxtal, but derives the system state and supplies four compositions.
// The flow sources and vent state of the system level are set to 0, which replaces any values
// CopyIxtal wrote.
void CZolanStatusDocument::CopyTamber(float contributorFlow) {
    for (int slot = 0; slot < CopiedSlots(); ++slot) {
        const std::string name = tolk::Format("Tamber-%d", slot + 1);
        TamberXmlStatusDetail* module = m_detail.GetTamberModule(name.c_str(), false);
        m_tamberPresent[slot] = module != nullptr;
        if (!module) continue;
        const CTamberStatus& status = m_tamber[slot];
        const int* percent = status.m_nPercent;
        if (slot == 0) {
            LogSystemLevel("Tamber", Muxed(), slot + 1);
            // The percentages are int, and brace initialization rejects an implicit int to float
            // conversion as narrowing, hence the casts.
            WriteSystemLevel({TamberSystemState(status),
                              contributorFlow + status.m_fFlow,
                              {static_cast<float>(percent[0]), static_cast<float>(percent[1]),
                               static_cast<float>(percent[2]), static_cast<float>(percent[3])},
                              status.m_fRunClock,
                              WholePressure(status.m_fPressure),
                              0,
                              0,
                              0});
        }
        // The raw status type is kept here, not the 1 to 3 of the system state, so LoadTamber can
        // restore the record's own value.
        module->Alarm = status.m_nStatusType;
        module->Flow = status.m_fFlow;
        module->CompositionA = percent[0];
        module->CompositionB = percent[1];
        module->CompositionC = percent[2];
        module->CompositionD = percent[3];
        module->RunTime = status.m_fRunClock;
        module->Pressure = WholePressure(status.m_fPressure);
        module->Temperature = status.m_fColumnTemperature;
        module->SpargeRate = status.m_nSpargeRate;
        module->SpargeA = status.m_bSparge[0];
        module->SpargeB = status.m_bSparge[1];
        module->SpargeC = status.m_bSparge[2];
        module->SpargeD = status.m_bSparge[3];
        // The switch elements hold numbers, so the outputs are written as 1 or 0; LoadTamber takes
        // any nonzero number as on.
        module->Switch1 = status.m_bOutput[0] ? 1 : 0;
        module->Switch2 = status.m_bOutput[1] ? 1 : 0;
        module->Switch3 = status.m_bOutput[2] ? 1 : 0;
        module->Switch4 = status.m_bOutput[3] ? 1 : 0;
        // The element is called "Tamber-1", but its display name is looked up under the system's
        // slot name, "Vordel1".
        module->Name = StatusDisplayName(m_pumpIndex, tolk::Format("Vordel%d", slot + 1)).c_str();
    }
}

void CZolanStatusDocument::CopyFennick(float contributorFlow) {
    for (int slot = 0; slot < CopiedSlots(); ++slot) {
        const std::string name = tolk::Format("Fennick-%d", slot + 1);
        FennickXmlStatusDetail* module = m_detail.GetFennickModule(name.c_str(), false);
        m_fennickPresent[slot] = module != nullptr;
        if (!module) continue;
        const FennickStatusEntry& entry = m_fennick[slot];
        if (slot == 0) {
            // The run time comes from a separate member because FennickStatusEntry has no such
            // field. When FennickSystemState gives no value, the rest of the level is still
            // written.
            WriteSystemLevel({FennickSystemState(entry),
                              contributorFlow + entry.flow,
                              {entry.compositionA, entry.compositionB, 0, 0},
                              m_firstFennickRunTime,
                              WholePressure(entry.pressure),
                              0,
                              0,
                              0});
        }
        // An error replaces the pump state by 4, one past the normal states 0 to 3. Error 17 in
        // state 1 is thus written as State 4 and Error true; the number 17 does not reach the
        // document.
        module->State = entry.error != 0 ? 4 : entry.state;
        module->Error = entry.error != 0;
        module->Flow = entry.flow;
        module->Pressure = WholePressure(entry.pressure);
        module->CompositionA = entry.compositionA;
        module->CompositionB = entry.compositionB;
        module->Switch[0] = entry.switch1;
        module->Switch[1] = entry.switch2;
        module->Name = StatusDisplayName(m_pumpIndex, tolk::Format("Vordel%d", slot + 1)).c_str();
    }
}

// Copies the single Rivok module, which has no slots and adds nothing to the system level. The
// unsigned record fields are cast to int for the document, and LoadRivok casts them back.
void CZolanStatusDocument::CopyRivok() {
    RivokXmlStatusDetail* module = m_detail.GetRivokModule("Rivok", false);
    m_rivokPresent = module != nullptr;
    if (!module) return;
    module->State = static_cast<int>(m_rivok.m_state);
    module->RunTime = m_rivok.m_runTime;
    // The alarms are reduced to one yes or no.
    module->Error = m_rivok.HasErrors();
    module->Name = StatusDisplayName(m_pumpIndex, "Rivok").c_str();
    for (int i = 0; i < CRivokStatus::kSwitches; ++i) {
        module->Switch[i] = static_cast<int>(m_rivok.m_switch[i]);
    }
    for (int i = 0; i < CRivokStatus::kValves; ++i) {
        // Each valve element gets its mode before its value, as the pressures do.
        module->Valve[i].OverrideLocalization(HalvorXmlVariable::LocalizeReverse);
        module->Valve[i] = static_cast<int>(m_rivok.m_valve[i]);
    }
}

// The two modules are independent, so a missing Brannock must not end the method before Corrin is
// copied; hence the nested tests in place of an early return.
void CZolanStatusDocument::CopyBrannockAndCorrin() {
    BrannockXmlStatusDetail* brannock = m_detail.GetBrannockModule("Brannock", false);
    m_brannockPresent = brannock != nullptr;
    if (brannock) {
        brannock->LeftValve = m_leftValve;
        brannock->RightValve = m_rightValve;
    }
    CorrinXmlStatusDetail* corrin = m_detail.GetCorrinModule("Corrin", false);
    m_corrinPresent = corrin != nullptr;
    if (corrin) {
        corrin->Alarm = m_corrin.m_nAlarmState;
        corrin->Temperature = m_corrin.m_fMeasured;
        corrin->SetPoint = m_corrin.m_fSetPoint;
        corrin->LowLimit = m_corrin.m_fLowerLimit;
        corrin->HighLimit = m_corrin.m_fUpperLimit;
    }
}
