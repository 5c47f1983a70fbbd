// The COM identity, construction and destruction of CVordelInstr, and the
// call frame with its result mapping and state guards.
#include "TolkInstr/server/VordelInstr.h"

#include "Platform/com/Marshal.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/MethodTimer.h"
#include "TolkCommon/services/SecurityAttrib.h"
#include "TolkInstr/server/ValveStateArea.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/system/ZolanSystem.h"

namespace {

// The configuration whose status area every object shares.
constexpr const char* kStatusAreaConfiguration = "Vordel_1";

// Shared by constructor and destructor, so both log lines of instance 3 stand under "COM 3".
std::string ConstructionCategory(uint32_t instance) {
    return tolk::Format("COM %u", instance);
}

}  // namespace

HRESULT CVordelInstr::Create(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    CComPtr<CVordelInstr> made(new (std::nothrow) CVordelInstr);
    if (!made) return E_OUTOFMEMORY;
    // A separate step after construction, because a constructor could not return the failure code.
    // On failure the smart pointer lets go of the object and *object stays null.
    if (const HRESULT hr = made->MakeMarshaler(); FAILED(hr)) return hr;
    return made->QueryInterface(iid, object);
}

CVordelInstr::CVordelInstr() {
    static CSecurityAttrib attributes;
    m_statusFileMutex =
        tolk::NamedMutex::Open("ZOLANSTATUSFILELOCK", *attributes.GetFullAccessAttributes());
    m_valveStates = OpenValveStateArea();
    m_instance = m_statusArea.AddInstance(kStatusAreaConfiguration);
    m_category = ConstructionCategory(m_instance);
    m_callCategory = tolk::Format("%s %u", "CVordelInstr", m_instance);
    DiagnosticLog(DiagDebug, m_category.c_str(), "CVordelInstr constructor called");
}

CVordelInstr::~CVordelInstr() {
    DiagnosticLog(DiagDebug, ConstructionCategory(m_instance).c_str(),
                  "CVordelInstr destructor called");
    // Comes before the resets below, so that Terminate still finds the system and the other
    // members in place.
    if (m_system && m_system->GetInstrStatus() != INSTR_TERMINATED) Terminate();
    m_valveStates.reset();
    m_system.reset();
    m_statusDocument.reset();
}

HRESULT CVordelInstr::MakeMarshaler() {
    // The object passes itself as the outer unknown. The cast names one of its several interface
    // bases, since a plain conversion to IUnknown would be ambiguous.
    return CoCreateFreeThreadedMarshaler(static_cast<IInstrument*>(this), &m_marshaler);
}

HRESULT CVordelInstr::QueryInterface(REFIID iid, void** object) {
    // The aggregated marshaler answers this one itself, so it is asked before the interfaces of
    // the base class. A null out-pointer skips the branch and is left to the base.
    if (object && iid == IID_IMarshal) {
        *object = nullptr;
        return m_marshaler ? m_marshaler->QueryInterface(iid, object) : E_NOINTERFACE;
    }
    return ComObject::QueryInterface(iid, object);
}

HRESULT CVordelInstr::InterfaceSupportsErrorInfo(REFIID iid) {
    return iid == IID_IZolan ? S_OK : S_FALSE;
}

CallOutcome CVordelInstr::Call(const char* operation, Refusals refusals, const CallWork& work) {
    const std::string logName = std::string("oVordel:") + operation;
    // Constructed before the shared members are touched: the lock it takes covers the change of
    // category, the drop and the Keep at the end.
    MethodTimer timer(logName.c_str(), m_lock, m_pumpIndex);
    m_category = m_callCategory;
    DiagnosticLog(DiagEvent, m_category.c_str(), "%s", logName.c_str());
    // Done before the work, so that the work does not meet entries the host has already received
    // from the kept answers.
    if (m_system) m_lastPoll.DropHandedOut(*m_system);
    const CallOutcome outcome = RunInFrame(logName, m_category, refusals, work);
    // Must precede Keep, so that an entry added here for a negative code is among those copied for
    // later questions.
    ReportMethodResult(outcome.code, logName, outcome.text);
    // m_system is read afresh, since the work may have made or replaced the system.
    m_lastPoll.Keep(m_system ? m_system->GetInstrStatus() : INSTR_UNKNOWN, m_hasErrors,
                    m_system.get());
    return outcome;
}

void CVordelInstr::AnswerFromLastPoll(const char* operation, const std::function<void()>& answer) {
    const std::string logName = std::string("oVordel:") + operation;
    // Uses m_callCategory, which is set at construction; m_category is written by Call under the
    // object lock, which is not held here.
    DiagnosticLog(DiagEvent, m_callCategory.c_str(), "%s (last poll)", logName.c_str());
    RunInFrame(logName, m_callCategory, Refusals::Logged, [&](std::string&) -> HRESULT {
        answer();
        return S_OK;
    });
}

HRESULT CVordelInstr::ReportMethodResult(HRESULT code, const std::string& logName,
                                         const std::string& text) {
    // The sign decides: S_FALSE (1) adds no entry, while E_FAIL (0x80004005) is negative as a
    // 32-bit value and does.
    if (code >= 0) return S_OK;
    std::string entry;
    if (!text.empty()) {
        DiagnosticLog(DiagEvent, "Error", "%s (%s returned %08x)", text.c_str(), logName.c_str(),
                      static_cast<unsigned>(code));
        entry = text;
    } else {
        DiagnosticLog(DiagEvent, "Error", "%s returned %08x", logName.c_str(),
                      static_cast<unsigned>(code));
        entry = tolk::Format("Error in %s", logName.c_str());
    }
    // Without a system there is no list to take the entry, and the log line above is the only
    // trace.
    if (m_system) m_system->AddError(eInstrAlarmError, entry.c_str());
    return S_OK;
}

CZolanSystem& CVordelInstr::SystemOrRefuse() {
    // Refuse throws, so the dereference below is reached only with a system.
    if (!m_system) Refuse("System was not created");
    return *m_system;
}

namespace {

// Refuses when the system is in one of `refused`.
void RefuseStates(CZolanSystem& system, std::initializer_list<_InstrStatus> refused) {
    // Read once, so that the comparison and the text chosen below speak of the same state.
    const _InstrStatus state = system.GetInstrStatus();
    for (_InstrStatus s : refused) {
        if (s != state) continue;
        // Refuse does not return, so no case runs on into the next. The guards below list four
        // states, which leaves TERMINATED for the default; a guard that lists another state needs
        // its own case here.
        switch (state) {
            case INSTR_NOTFOUND:
                Refuse("System is NOTFOUND");
            case INSTR_INITIALIZING:
                Refuse("System is in INITIALIZING state");
            case INSTR_FAILED:
                Refuse("System is in FAILED state");
            default:
                Refuse("System is in TERMINATED state");
        }
    }
}

}  // namespace

void CVordelInstr::RunGuard() {
    RefuseStates(SystemOrRefuse(),
                 {INSTR_NOTFOUND, INSTR_INITIALIZING, INSTR_FAILED, INSTR_TERMINATED});
}

void CVordelInstr::StopGuard() {
    // FAILED is not listed, so a failed system can still be stopped, though RunGuard refuses it.
    RefuseStates(SystemOrRefuse(), {INSTR_NOTFOUND, INSTR_INITIALIZING, INSTR_TERMINATED});
}

void CVordelInstr::SetupGuard() {
    // The loosest of the three guards: INITIALIZING and FAILED both pass.
    RefuseStates(SystemOrRefuse(), {INSTR_NOTFOUND, INSTR_TERMINATED});
}
