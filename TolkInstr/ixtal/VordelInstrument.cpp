/*
 * Reads the pump's status through the base class and turns the decoded state byte into a
 * connection state, with errors taking precedence over the state.
 */
#include "TolkInstr/ixtal/VordelInstrument.h"

CVordelInstrument::CVordelInstrument(CIxtalCommands* commands, const std::string& name)
    : CInstrument(commands, name), m_commands(commands) {}

bool CVordelInstrument::AcquireInstrumentStatus() {
    CIxtalPeriodicStatus& status = Status();
    if (!CInstrument::AcquireInstrumentStatus() || status.ReadFailed()) {
        // This 3 is the previous state of the next decode, so a following reply that reports 3
        // without remote alarms does not raise the error flag.
        status.m_state = CIxtalPeriodicStatus::kErrorState;
        status.m_bErrors = false;
        status.WasRead() = false;
        SetConnectionState(CConnection::Disconnected);
        return false;
    }
    if (status.HaveErrors()) {
        SetConnectionState(CConnection::Error);
        return true;
    }
    switch (status.m_state) {
        case 1:
            SetConnectionState(CConnection::Idle);
            break;
        case 2:
            SetConnectionState(CConnection::Triggered);
            break;
        // A change into state 3 raises the error flag during the decode, so a 3 that arrives here
        // is a repeated one and keeps the connection state already set.
        case CIxtalPeriodicStatus::kErrorState:
            break;
        case 0:
        case 4:
        case 5:
        case 6:
            SetConnectionState(CConnection::Unavailable);
            break;
        default:
            SetConnectionState(CConnection::Disconnected);
            break;
    }
    return true;
}
