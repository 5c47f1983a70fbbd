// LoadFromXML: a status text read back into the records of the status
// document, the reverse of CopyIntoXML, so that the status file of other
// pump instances can be merged.
#include "Platform/com/CComBSTR.h"
#include "Platform/text/Format.h"
#include "TolkInstr/status/ZolanStatusDocument.h"

namespace {

// A pressure element read back in the units the copy wrote it from.
float PressureOf(HalvorXmlInt& pressure) {
    // The mode must be set before the conversion that reads the element. The value passes through
    // int, so the result is a whole number and a fraction lost in the copy does not come back.
    pressure.OverrideLocalization(HalvorXmlVariable::LocalizeReverse);
    return static_cast<float>(static_cast<int>(pressure));
}

}  // namespace

// Replaces the document's text, then fills the records family by family. The families do not
// depend on each other here, since no system level is computed. If one throws, the result is false
// but the records loaded before it keep their new values, so a caller must not take false to mean
// unchanged.
bool CZolanStatusDocument::LoadFromXML(const OLECHAR* xml) {
    try {
        // The string object owns its copy of the text and frees it on every way out, exceptions
        // included.
        CComBSTR text(xml);
        // A text that does not load leaves the document without a DOM: the
        // modules would read unset values into the records.
        if (!m_detail.Initialize(static_cast<BSTR>(text))) return false;
        LoadIxtal();
        LoadTamber();
        LoadFennick();
        LoadRivok();
        LoadPexin();
        LoadBrannockAndCorrin();
        return true;
    } catch (...) {
        return false;
    }
}

// Goes through all kPumpSlots, where CopyIxtal stops at CopiedSlots(). A slot without a module
// keeps its old record and has just its presence flag cleared, so the flag must be checked before
// the record is used.
void CZolanStatusDocument::LoadIxtal() {
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        const std::string name = tolk::Format("Vordel%d", slot + 1);
        IxtalXmlStatusDetail* module = m_detail.GetIxtalModule(name.c_str(), false);
        m_ixtalPresent[slot] = module != nullptr;
        if (!module) continue;
        IxtalStatusEntry& entry = m_ixtal[slot];
        // The element is first converted to int and then cut to 16 bits: 2 stays 2, but 65537
        // would become 1 and -1 would become 65535.
        entry.state = static_cast<uint16_t>(static_cast<int>(module->State));
        entry.flow = module->Flow;
        entry.compositionA = module->CompositionA;
        entry.compositionB = module->CompositionB;
        entry.runTime = module->RunTime;
        entry.pressure = PressureOf(module->Pressure);
        entry.flowSourceA = module->FlowSourceA;
        entry.flowSourceB = module->FlowSourceB;
        entry.ventState = module->VentState;
    }
}

void CZolanStatusDocument::LoadTamber() {
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        const std::string name = tolk::Format("Tamber-%d", slot + 1);
        TamberXmlStatusDetail* module = m_detail.GetTamberModule(name.c_str(), false);
        m_tamberPresent[slot] = module != nullptr;
        if (!module) continue;
        CTamberStatus& status = m_tamber[slot];
        // Takes back the raw status type that CopyTamber wrote, from which TamberSystemState can
        // derive the system state again.
        status.m_nStatusType = module->Alarm;
        status.m_fFlow = module->Flow;
        status.m_nPercent[0] = module->CompositionA;
        status.m_nPercent[1] = module->CompositionB;
        status.m_nPercent[2] = module->CompositionC;
        status.m_nPercent[3] = module->CompositionD;
        status.m_fRunClock = module->RunTime;
        status.m_fPressure = PressureOf(module->Pressure);
        status.m_fColumnTemperature = module->Temperature;
        status.m_nSpargeRate = module->SpargeRate;
        status.m_bSparge[0] = module->SpargeA;
        status.m_bSparge[1] = module->SpargeB;
        status.m_bSparge[2] = module->SpargeC;
        status.m_bSparge[3] = module->SpargeD;
        // The cast picks the element's int conversion, and the comparison turns any nonzero
        // number, such as 2, into true.
        status.m_bOutput[0] = static_cast<int>(module->Switch1) != 0;
        status.m_bOutput[1] = static_cast<int>(module->Switch2) != 0;
        status.m_bOutput[2] = static_cast<int>(module->Switch3) != 0;
        status.m_bOutput[3] = static_cast<int>(module->Switch4) != 0;
    }
}

void CZolanStatusDocument::LoadFennick() {
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        const std::string name = tolk::Format("Fennick-%d", slot + 1);
        FennickXmlStatusDetail* module = m_detail.GetFennickModule(name.c_str(), false);
        m_fennickPresent[slot] = module != nullptr;
        if (!module) continue;
        FennickStatusEntry& entry = m_fennick[slot];
        // The text holds a flag and no error number, so error 17 comes back as 1. That is enough
        // for CopyFennick and FennickSystemState, which test for nonzero alone.
        entry.error = static_cast<bool>(module->Error) ? 1 : 0;
        entry.flow = module->Flow;
        entry.pressure = PressureOf(module->Pressure);
        entry.compositionA = module->CompositionA;
        entry.compositionB = module->CompositionB;
        entry.switch1 = module->Switch[0];
        entry.switch2 = module->Switch[1];
    }
}

void CZolanStatusDocument::LoadRivok() {
    RivokXmlStatusDetail* module = m_detail.GetRivokModule("Rivok", false);
    m_rivokPresent = module != nullptr;
    if (!module) return;
    module->AdaptToRegistry(m_detail.ConfigKey());
    // Going through int mirrors the cast in CopyRivok: a value of 0xFFFFFFFF is written as -1 and
    // returns as 0xFFFFFFFF.
    m_rivok.m_state = static_cast<uint32_t>(static_cast<int>(module->State));
    // The single error flag is kept as 1 or 0 in the remote alarms; which alarms were set cannot
    // be recovered from the text.
    m_rivok.m_remoteAlarms = static_cast<bool>(module->Error) ? 1 : 0;
    m_rivok.m_runTime = module->RunTime;
    for (int i = 0; i < CRivokStatus::kSwitches; ++i) {
        m_rivok.m_switch[i] = static_cast<uint32_t>(static_cast<int>(module->Switch[i]));
    }
    for (int i = 0; i < CRivokStatus::kValves; ++i) {
        m_rivok.m_valve[i] = static_cast<uint32_t>(static_cast<int>(module->Valve[i]));
    }
}

// Restores the three pumps and four outputs of the one Pexin module. Without the module the old
// record stays, and m_pexinPresent tells the difference.
void CZolanStatusDocument::LoadPexin() {
    PexinXmlStatusDetail* module = m_detail.GetPexinModule("Pexin", false);
    m_pexinPresent = module != nullptr;
    if (!module) return;
    m_pexin.state = module->State;
    m_pexin.error = module->Error;
    for (int pump = 0; pump < 3; ++pump) {
        m_pexin.flow[pump] = module->Flow[pump];
        m_pexin.pressure[pump] = PressureOf(module->Pressure[pump]);
    }
    for (int output = 0; output < 4; ++output) {
        // Any nonzero switch value is stored as exactly 1.
        m_pexin.outputs[output] = static_cast<int>(module->Switch[output]) != 0 ? 1 : 0;
    }
}

// Each module is tested by itself, so a text with Corrin but no Brannock still loads the Corrin
// values. The valve positions and the Corrin record of an absent module keep their former
// contents.
void CZolanStatusDocument::LoadBrannockAndCorrin() {
    BrannockXmlStatusDetail* brannock = m_detail.GetBrannockModule("Brannock", false);
    m_brannockPresent = brannock != nullptr;
    if (brannock) {
        m_leftValve = brannock->LeftValve;
        m_rightValve = brannock->RightValve;
    }
    CorrinXmlStatusDetail* corrin = m_detail.GetCorrinModule("Corrin", false);
    m_corrinPresent = corrin != nullptr;
    if (corrin) {
        m_corrin.m_nAlarmState = corrin->Alarm;
        m_corrin.m_fMeasured = corrin->Temperature;
        m_corrin.m_fSetPoint = corrin->SetPoint;
        m_corrin.m_fLowerLimit = corrin->LowLimit;
        m_corrin.m_fUpperLimit = corrin->HighLimit;
    }
}
