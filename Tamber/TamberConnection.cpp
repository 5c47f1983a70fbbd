/*
 * Binds the Remote to the connection's address and confirms the controller answers by reading its
 * configuration.
 */
#include "Tamber/TamberConnection.h"

CTamberConnection::CTamberConnection(InstrumentCommands* commands, const std::string& configuration)
    : CGpibConnection(commands, configuration, true), m_Interface(&m_Remote) {
    m_Remote.SetCommunicationType(CommunicationType::Gpib);
}

CTamberConnection::~CTamberConnection() = default;

bool CTamberConnection::SetAddress() {
    return OnBus("SetAddress: Failed to get the IEEE lock", [this] {
               m_Remote.SetAddress(Address());
               // A failed read becomes -1, which the comparison with 0 turns into false.
               return m_Interface.GetConfig(true) != nullptr ? 0 : -1;
           }) == 0;
}
