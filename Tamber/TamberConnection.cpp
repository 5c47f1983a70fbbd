#include "Tamber/TamberConnection.h"

CTamberConnection::CTamberConnection(InstrumentCommands* commands, const std::string& configuration)
    : CGpibConnection(commands, configuration, true), m_Interface(&m_Remote) {
    m_Remote.SetCommunicationType(CommunicationType::Gpib);
}

CTamberConnection::~CTamberConnection() = default;

bool CTamberConnection::SetAddress() {
    tolk::NamedMutexHold bus(m_pBusMutex.get(), kBusLockMs);
    if (!bus.Held()) {
        BusLockFailed("SetAddress: Failed to get the IEEE lock");
        return false;
    }
    m_Remote.SetAddress(Address());
    return m_Interface.GetConfig(true) != nullptr;
}
