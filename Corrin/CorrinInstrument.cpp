/*
 * Carries the heater's state to the framework. AcquireInstrumentStatus reads through the command
 * layer, copies the record into the periodic status and sets the connection state from it;
 * GetAlarm then works from the record that read left in the command layer. Both look the
 * connection up on each call and answer false without one.
 */
#include "Corrin/CorrinInstrument.h"

#include "Corrin/CorrinCommands.h"

CCorrinInstrument::CCorrinInstrument(InstrumentCommands* commands, const std::string& name,
                                     CConnection* /*connection*/, int /*unused*/)
    : DriverInstrument(commands, name) {}

CCorrinInstrument::~CCorrinInstrument() = default;

const char* CCorrinInstrument::InstrumentType() {
    return "Corrin";
}

const CCorrinStatus* CCorrinInstrument::CurrentCorrinStatus() {
    // The cast gives null when the current status is absent or of another type.
    auto* status = dynamic_cast<CCorrinPeriodicStatus*>(CurrentStatus());
    return status ? &status->m_CorrinStatus : nullptr;
}

CCorrinControllerInterface* CCorrinInstrument::pCorrin() {
    CCorrinConnection* connection = DriverConnection();
    return connection ? connection->pCorrin() : nullptr;
}

bool CCorrinInstrument::AcquireInstrumentStatus() {
    CCorrinConnection* connection = DriverConnection();
    if (!connection) return false;
    LogCall("GetStatus", *connection);
    const CCorrinStatus* status = connection->pCorrin()->GetStatus(true);
    if (!status) return false;
    auto* periodic = dynamic_cast<CCorrinPeriodicStatus*>(CurrentStatus());
    if (periodic) {
        *periodic = *status;
        // Must follow the copy, since the flag comes from the copied alarm state.
        periodic->SetAlarmState();
    }
    // An alarm outranks the run timer: a running instrument over its limit shows Error, not
    // Triggered.
    if (status->m_nAlarmState != 0) {
        SetConnectionState(CConnection::Error);
    } else {
        SetConnectionState(IsRunning() ? CConnection::Triggered : CConnection::Idle);
    }
    return true;
}

bool CCorrinInstrument::GetAlarm() {
    CCorrinConnection* connection = DriverConnection();
    if (!connection) return false;
    CCorrinControllerInterface* heater = connection->pCorrin();
    LogCall("GetAlarm", *connection);
    // State 0 is no alarm: its text must not reach the host's error list.
    const char* text = heater->GetStatus(false)->m_nAlarmState == 0 ? nullptr : heater->GetAlarm();
    if (!text) return false;
    if (PeriodicAlarm* alarm = CurrentAlarm()) alarm->Set(1, text, nullptr, -1.0f);
    // The text was taken before this read, so a changed state shows only at the next call.
    heater->GetStatus(true);
    return true;
}
