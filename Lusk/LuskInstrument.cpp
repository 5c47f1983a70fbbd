/*
 * Carries status and alarms from the connection's front end into the records of the command set.
 * Each read first fetches the connection, fills a local record and copies it on only when the read
 * succeeded. The status read also moves the connection state into or out of Error.
 */
#include "Lusk/LuskInstrument.h"

#include "Lusk/LuskCommands.h"

CLuskInstrument::CLuskInstrument(InstrumentCommands* commands, const std::string& name,
                                 CConnection* /*connection*/, int /*unused*/)
    : DriverInstrument(commands, name) {
    m_RemoteWatchdog.Enable(false);
}

CLuskInstrument::~CLuskInstrument() = default;

const char* CLuskInstrument::InstrumentType() {
    return "Lusk";
}

const Pexin_Status* CLuskInstrument::CurrentLuskStatus() {
    auto* status = dynamic_cast<CLuskPeriodicStatus*>(CurrentStatus());
    return status ? &status->m_PexinStatus : nullptr;
}

HalvorPexin* CLuskInstrument::pLusk() {
    CLuskConnection* connection = DriverConnection();
    return connection ? connection->pLusk() : nullptr;
}

bool CLuskInstrument::AcquireInstrumentStatus() {
    CLuskConnection* connection = DriverConnection();
    if (!connection) return false;
    LogCall("ReadStatus", *connection);
    Pexin_Status status;
    if (!connection->ReadStatus(&status)) return false;
    if (auto* periodic = dynamic_cast<CLuskPeriodicStatus*>(CurrentStatus())) *periodic = status;
    // A clean status resets Error alone, so a state set elsewhere is not overwritten by a routine
    // read.
    if (status.error) {
        SetConnectionState(CConnection::Error);
    } else if (GetConnectionState() == CConnection::Error) {
        SetConnectionState(CConnection::Idle);
    }
    return true;
}

bool CLuskInstrument::GetAlarm() {
    CLuskConnection* connection = DriverConnection();
    if (!connection) return false;
    LogCall("ReadAlarmData", *connection);
    Pexin_Alarm alarm;
    if (!connection->ReadAlarm(&alarm)) return false;
    // The alarm has already been taken from the front end, so without a current alarm record its
    // text is dropped and the call still answers true.
    if (PeriodicAlarm* record = CurrentAlarm()) record->Set(1, alarm.text, nullptr, -1.0f);
    return true;
}
