/*
 * Turns the organizer's reported state into a connection state after a status read. The status
 * record lives in the command set, so this class and the adapter see the same decoded values.
 */
#include "TolkInstr/rivok/RivokInstrument.h"

CRivokInstrument::CRivokInstrument(CRivokCommands* commands, const std::string& name)
    : CInstrument(commands, name), m_commands(commands) {
    m_RemoteWatchdog.Enable(false);
}

bool CRivokInstrument::AcquireInstrumentStatus() {
    CRivokPeriodicStatus& status = Status();
    // ReadFailed is asked after the base call because it describes the reply which that call
    // fetched.
    if (!CInstrument::AcquireInstrumentStatus() || status.ReadFailed()) {
        status.m_status.m_state = kErrorState;
        // Clearing the flag keeps errors of an earlier reply from being taken for current ones.
        status.m_bErrors = false;
        status.WasRead() = false;
        SetConnectionState(CConnection::Disconnected);
        return false;
    }
    switch (status.m_status.m_state) {
        case 0:
            SetConnectionState(CConnection::Unavailable);
            break;
        case 1:
            SetConnectionState(CConnection::Idle);
            break;
        case 2:
        case 3:
            SetConnectionState(CConnection::Triggered);
            break;
        case kErrorState:
            SetConnectionState(CConnection::Error);
            break;
        default:
            SetConnectionState(CConnection::Disconnected);
            break;
    }
    return true;
}
