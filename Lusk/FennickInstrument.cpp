/*
 * Polls the pump through its connection and turns each status into a connection state, starting
 * the run clock when the pump is found running on its own. The status goes into the command set's
 * periodic record and error texts into its alarm record. Both reads answer false without a
 * connection.
 */
#include "Lusk/FennickInstrument.h"

#include "Lusk/FennickCommands.h"

CFennickInstrument::CFennickInstrument(InstrumentCommands* commands, const std::string& name)
    : DriverInstrument(commands, name) {
    m_RemoteWatchdog.Enable(false);
}

CFennickInstrument::~CFennickInstrument() = default;

const char* CFennickInstrument::InstrumentType() {
    return "Fennick";
}

const PumpLuskStatus* CFennickInstrument::CurrentFennickStatus() {
    // The cast gives null for a command set whose status is of another type.
    auto* status = dynamic_cast<CFennickPeriodicStatus*>(CurrentStatus());
    return status ? &status->m_FennickStatus : nullptr;
}

IPumpLuskControlServer* CFennickInstrument::pFennick() {
    CFennickConnection* connection = DriverConnection();
    return connection ? connection->pFennick() : nullptr;
}

int CFennickInstrument::GetHeadSize() {
    CFennickConnection* connection = DriverConnection();
    return connection ? connection->GetHeadSize() : CFennickConnection::kDefaultHeadSize;
}

bool CFennickInstrument::AcquireInstrumentStatus() {
    CFennickConnection* connection = DriverConnection();
    if (!connection) return false;
    LogCall("ReadStatus", *connection);
    // Read into a local first, so a failed read leaves the held status as it was.
    PumpLuskStatus status{};
    if (!connection->ReadStatus(&status)) return false;
    if (auto* periodic = dynamic_cast<CFennickPeriodicStatus*>(CurrentStatus())) *periodic = status;
    DiagnosticLog(DiagDebug, "Comm", "State: %d", static_cast<int>(status.state));
    if (status.haveErrors != 0) {
        SetConnectionState(CConnection::Error);
        return true;
    }
    // Holds the state from before this poll. If it was Error and the pump now runs without errors,
    // the connection is set to Idle and then, as this copy is still not Triggered, triggered in
    // the same call.
    const CConnection::State state = GetConnectionState();
    if (state == CConnection::Error || status.state == PumpLusk_Idle) {
        SetConnectionState(CConnection::Idle);
    }
    if (status.state == PumpLusk_Running && state != CConnection::Triggered) {
        // A run started outside the server: the run clock follows it.
        connection->GlobalExecuteTrigger();
        SetConnectionState(CConnection::Triggered);
        DiagnosticLog(DiagDebug, "Comm", "TRIGGEREDLusk State: %d", static_cast<int>(status.state));
    }
    return true;
}

bool CFennickInstrument::GetAlarm() {
    CFennickConnection* connection = DriverConnection();
    if (!connection) return false;
    LogCall("ReadAlarmData", *connection);
    std::string text;
    if (!connection->ReadAlarm(&text)) return false;
    // The text has already been taken from the connection's list, so without an alarm record it is
    // dropped, yet the answer is still true.
    if (PeriodicAlarm* record = CurrentAlarm()) record->Set(1, text.c_str(), nullptr, -1.0f);
    return true;
}
