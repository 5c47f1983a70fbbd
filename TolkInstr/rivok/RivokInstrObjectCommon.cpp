/*
 * Drives the Rivok organizer by sending command codes and reading back its status. Identify comes
 * first, SetMethod then sends the method, and TriggerMethod and Stop control the run.
 * GetDetailedStatus refreshes lastRivokValvePositions, which SetMethod uses to settle valve 3, so
 * that choice is only as recent as the last detailed status. GetStatus reads the organizer too but
 * leaves those positions alone.
 */
#include "TolkInstr/rivok/RivokInstrObjectCommon.h"

#include <algorithm>

#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/module/ModuleSystem.h"
#include "TolkInstr/status/ZolanStatusDocument.h"

namespace {
// The valve arrays count from 0, so valve 3 is element 2.
constexpr int kValve1 = 0;
constexpr int kValve3 = 2;
constexpr uint32_t kAutomaticColumn = 3;
}  // namespace

CRivokInstrObjectCommon::CRivokInstrObjectCommon(CModuleSystem* owner, int slot,
                                                 CRivokTransmittedMethod* method)
    : CModuleInstrObjectCommon(owner, slot), transmittedMethod(method) {
    // Each object is held through two pointers: the base's, which owns it, and a typed one for
    // this class. The commands must exist before the instrument that is built on them.
    m_pCommands = m_commands = new CRivokCommands;
    m_pInstrument = m_instrument = new CRivokInstrument(m_commands, kModelCode);
    m_instrument->SetCurrentMethod(SystemMethod());
    m_strTypeName = kModelCode;
    moduleName = kModelCode;
}

bool CRivokInstrObjectCommon::Identify(const std::string& configurationName, int options) {
    online = true;
    m_strConfigName = configurationName;
    // A simulated module takes the flags and sets up no connection. The result is true either way,
    // so it does not show that the organizer answered.
    if ((options & kSimulatedFlag) != 0)
        m_nFlags = options;
    else
        SetUp(CommEthernet, nullptr, options);
    return true;
}

uint32_t CRivokInstrObjectCommon::SentValve3(uint32_t requested) {
    const uint32_t current = lastRivokValvePositions[kValve3];
    // A request of 3 gives 2 when the valve was last seen at 1, and 1 for any other position,
    // including the 0 held before a first status. The default of 12 falls to the next line and
    // gives the last known position.
    if (requested == kAutomaticColumn) return current == 1 ? 2 : 1;
    if (requested > kAutomaticColumn) return current;
    return requested;
}

bool CRivokInstrObjectCommon::SetMethod(bool atInitialConditions) {
    CZolanSystemMethod* method = SystemMethod();
    const bool sent =
        Guarded("SetMethod Exception, returning", "SetMethod Unhandled exception", [&] {
            if (!transmittedMethod) return false;
            uint32_t* valves = transmittedMethod->m_initialValve;
            // The resolved position replaces the request in the method itself, because Encode
            // reads it from there.
            valves[kValve3] = SentValve3(valves[kValve3]);
            // The flag is cleared before the send and set again only after a success, so a send
            // that fails leaves it false.
            if (method) method->AtInitialConditions() = false;
            // Simulation stops here, with valve 3 resolved and the flag cleared but nothing sent.
            if (IsSimulated()) return true;
            DiagnosticLog(DiagDebug, "DEBUG", "Setup Rivok v1=%d, v3=%d",
                          static_cast<int>(valves[kValve1]), static_cast<int>(valves[kValve3]));
            return SendModuleCommand(m_commands->m_nSetMethod,
                                     [&](HStream& stream) { transmittedMethod->Encode(stream); });
        });
    if (sent && atInitialConditions && method) method->AtInitialConditions() = true;
    return sent;
}

bool CRivokInstrObjectCommon::TriggerMethod() {
    return Guarded("TriggerMethod Exception, returning", "TriggerMethod Unhandled exception", [&] {
        if (IsSimulated()) return true;
        // The instrument is triggered only once the send has succeeded, so a failed command does
        // not mark a run as started.
        if (!SendModuleCommand(m_commands->m_nTriggerMethod, nullptr)) return false;
        Instrument().Trigger(0);
        return true;
    });
}

bool CRivokInstrObjectCommon::GetStatus(int* state, bool* hasErrors) {
    *state = 0;
    *hasErrors = false;
    statusRead = true;
    try {
        online = Instrument().AcquireInstrumentStatus();
        if (!online) {
            readFailure = DescribeReadFailure(Instrument().GetConnection());
            *state = INSTR_UNKNOWN;
            statusRead = false;
            return false;
        }
        const CRivokStatus& status = Instrument().Status().m_status;
        if (Instrument().Status().HaveErrors()) {
            DiagnosticLog(DiagDebug, "DEBUG",
                          "Rivok: GetStatus indicates ERROR (remoteAlarms=%d, state=%d)",
                          status.m_remoteAlarms, static_cast<int>(status.m_state));
            *hasErrors = true;
        } else if (GetInstrStatus() == INSTR_FAILED) {
            // A FAILED state is given up as soon as a read shows no errors. This comes before
            // UpdateState, whose result is what the caller receives.
            SetInstrStatus(INSTR_UNKNOWN);
        }
        UpdateState();
        *state = GetInstrStatus();
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Rivok: GetStatus failed on generic EXCEPTION");
    }
    return online;
}

bool CRivokInstrObjectCommon::GetDetailedStatus(CZolanStatusDocument& document, bool acquire) {
    try {
        if (acquire) Instrument().AcquireInstrumentStatus();
        const CRivokStatus& status = Instrument().Status().m_status;
        // With `acquire` false, the positions come from the status that the command set already
        // holds.
        std::copy(std::begin(status.m_valve), std::end(status.m_valve), lastRivokValvePositions);
        document.m_rivok = status;
        return true;
    } catch (...) {
        return false;
    }
}

bool CRivokInstrObjectCommon::Stop() {
    try {
        return SendModuleCommand(m_commands->m_nStopMethod, nullptr);
    } catch (...) {
        return false;
    }
}

bool CRivokInstrObjectCommon::GetPendingAlarms() {
    return ReadPendingAlarms("RivokGetPendingAlarms");
}

int CRivokInstrObjectCommon::PostAlarm() {
    return PostCurrentAlarm();
}
