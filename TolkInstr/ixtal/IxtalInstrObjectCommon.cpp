/*
 * Drives one Ixtal pump slot by sending it commands over its own connection, without a server in
 * between. The constructor builds the command set and the instrument, Identify sets up the
 * connection, and the later methods send commands or read the instrument's periodic status.
 * GetStatus turns that status into the pump's state and error entries, and GetDetailedStatus
 * copies it into the system's status document. Exceptions in the run, status and pump switching
 * methods are turned into a result here and do not reach the host.
 */
#include "TolkInstr/ixtal/IxtalInstrObjectCommon.h"

#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/module/ModuleSystem.h"
#include "TolkInstr/status/ZolanStatusDocument.h"

CIxtalInstrObjectCommon::CIxtalInstrObjectCommon(CModuleSystem* owner, int slot,
                                                 CIxtalTransmittedMethod* method)
    : CModuleInstrObjectCommon(owner, slot), transmittedMethod(method) {
    // The commands come first because the instrument is built on them. Each object is held by two
    // pointers, the base's and a typed one here; the base deletes them, so this class must not.
    m_pCommands = m_commands = new CIxtalCommands;
    m_pInstrument = m_instrument = new CVordelInstrument(m_commands, kModelCode);
    m_instrument->SetCurrentMethod(SystemMethod());
    m_strTypeName = kModelCode;
    moduleName = tolk::Format("Ixtal-%d", slot + 1);
}

bool CIxtalInstrObjectCommon::Identify(const std::string& configurationName, int options) {
    online = true;
    // SetUp is not passed the configuration name, so it has to be stored before the call. The
    // answer is whatever online holds afterwards.
    m_strConfigName = configurationName;
    SetUp(CommEthernet, nullptr, options);
    return online;
}

bool CIxtalInstrObjectCommon::SetMethod(bool atInitialConditions) {
    CZolanSystemMethod* method = SystemMethod();
    // The mark is cleared before anything is sent, so a failed transfer does not leave the method
    // claiming to be at initial conditions. It is set again below only after a successful one, and
    // only if the caller asked for it.
    if (method) method->AtInitialConditions() = false;
    const bool sent =
        Guarded("SetMethod: Exception, returning", "SetMethod: Unhandled exception", [&] {
            // A simulated pump counts as having taken the method, even when no transmitted method
            // exists.
            if (IsSimulated()) return true;
            if (!transmittedMethod) return false;
            return SendModuleCommand(m_commands->m_nSetMethod, [&](HStream& stream) {
                transmittedMethod->EncodeDecode(stream);
            });
        });
    if (sent && atInitialConditions && method) method->AtInitialConditions() = true;
    return sent;
}

bool CIxtalInstrObjectCommon::TriggerMethod() {
    return Guarded("Exception, returning", "Unhandled exception", [&] {
        InstrumentMethod* method = Instrument().CurrentMethod();
        // When the method waits for the wire trigger, the start comes from the wire, so no command
        // is sent and true is returned. With no current method the command is sent.
        if (IsSimulated() || (method && method->WaitForWireTrigger())) return true;
        if (!SendModuleCommand(m_commands->m_nTriggerMethod, nullptr)) return false;
        // The instrument is told of the trigger only after the command went out, so a failed send
        // leaves it untriggered.
        Instrument().Trigger(0);
        return true;
    });
}

bool CIxtalInstrObjectCommon::GetStatus(int* state, bool* hasErrors) {
    *state = 0;
    *hasErrors = false;
    try {
        // In this mode the pump is not read at all: the state is reported as ready to trigger and
        // hasErrors stays false.
        if (Instrument().IsPolledAtHighFrequency()) {
            SetInstrStatus(INSTR_READYTOTRIGGER);
            *state = INSTR_READYTOTRIGGER;
            return true;
        }
        online = Instrument().AcquireInstrumentStatus();
        statusRead = true;
        if (!online) {
            readFailure = DescribeReadFailure(Instrument().GetConnection());
            *state = INSTR_UNKNOWN;
            // statusRead is true only after a read that succeeded. The failure text is taken right
            // here, while the connection still describes this read.
            statusRead = false;
            return false;
        }
        CIxtalPeriodicStatus& status = Instrument().Status();
        if (status.HaveErrors()) {
            DiagnosticLog(DiagDebug, "DEBUG",
                          "GetStatus indicates ERROR (remoteAlarms=%d, state=%d)",
                          status.m_remoteAlarms, status.m_state);
            // With alarms present, GetPendingAlarms supplies the texts. Only an error without
            // alarms needs an entry of its own, or the user would see a failure without a reason.
            if (status.m_remoteAlarms == 0) {
                const std::string text =
                    tolk::Format("Module is in failed state (%s)", moduleName.c_str());
                AddErrorEntry(ErrorList(), eInstrAlarmError, text.c_str());
            }
            *hasErrors = true;
        } else if (GetInstrStatus() == INSTR_FAILED) {
            DiagnosticLog(DiagDebug, "DEBUG", "Setting status UNKNOWN for connecton state %d",
                          static_cast<int>(Instrument().GetConnectionState()));
            // The pump no longer reports errors, so a FAILED kept from an earlier poll is dropped
            // before UpdateState runs.
            SetInstrStatus(INSTR_UNKNOWN);
        }
        UpdateState();
        *state = GetInstrStatus();
    } catch (...) {
        // After an exception the state is still the 0 set at the start, and the result is the last
        // known value of online.
        DiagnosticLog(DiagError, "Exception", "Ixtal: GetStatus failed on generic EXCEPTION");
    }
    return online;
}

bool CIxtalInstrObjectCommon::GetDetailedStatus(CZolanStatusDocument& document, bool acquire) {
    try {
        // The slot indexes the document's array, so it is checked before use.
        if (slotIndex < 0 || slotIndex >= CZolanStatusDocument::kPumpSlots) return false;
        // Without acquire, the values of the last read are copied and the pump is not contacted.
        if (acquire) Instrument().AcquireInstrumentStatus();
        const CIxtalPeriodicStatus& status = Instrument().Status();
        IxtalStatusEntry& entry = document.m_ixtal[slotIndex];
        entry.state = status.m_state;
        entry.flow = status.m_flow;
        entry.compositionA = status.m_compositionA;
        entry.compositionB = status.m_compositionB;
        entry.runTime = status.m_runTime;
        entry.pressure = status.m_pressure;
        entry.flowSourceA = status.m_flowSourceA;
        entry.flowSourceB = status.m_flowSourceB;
        entry.ventState = status.m_ventValve;
        return true;
    } catch (...) {
        return false;
    }
}

bool CIxtalInstrObjectCommon::SetPump(bool on) {
    try {
        return DoCommand(on ? m_commands->m_nPumpOn : m_commands->m_nPumpOff) == S_OK;
    } catch (...) {
        return false;
    }
}

bool CIxtalInstrObjectCommon::Stop() {
    try {
        if (!SendModuleCommand(m_commands->m_nStopMethod, nullptr)) return false;
        // The state becomes idle only once the stop command was sent; a failed send keeps the
        // former state.
        SetInstrStatus(INSTR_IDLE);
        return true;
    } catch (...) {
        return false;
    }
}

bool CIxtalInstrObjectCommon::GetPendingAlarms() {
    return ReadPendingAlarms("IxtalGetPendingAlarms");
}

int CIxtalInstrObjectCommon::PostAlarm() {
    DiagnosticLog(DiagDebug, "IxtalPostAlarm", "Posting Alarm");
    return PostCurrentAlarm();
}
