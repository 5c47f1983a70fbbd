/*
 * Binds the front end to the connection's GPIB address and passes head sizes, status reads and
 * alarm reads on to it; before SetAddress has run, both reads answer false.
 */
#include "Lusk/LuskConnection.h"

CLuskConnection::CLuskConnection(InstrumentCommands* commands, const std::string& configuration)
    : CGpibConnection(commands, configuration, true) {}

CLuskConnection::~CLuskConnection() = default;

bool CLuskConnection::SetAddress() {
    m_Pexin.SetAddress(Address());
    return PumpLusk::IsaPexin(Address(), PumpLusk::kProbeTimeoutMs);
}

void CLuskConnection::SetHeadSize(int pump, int size) {
    m_Pexin.SetHeadSize(pump, size);
}

bool CLuskConnection::ReadStatus(Pexin_Status* status) {
    return m_Pexin.ReadStatus(status);
}

bool CLuskConnection::ReadAlarm(Pexin_Alarm* alarm) {
    return m_Pexin.ReadAlarmData(alarm);
}
