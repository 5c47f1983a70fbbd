/*
 * Sets the Remote to GPIB on construction; SetAddress later binds it to the address and refreshes
 * the configuration through the command layer.
 */
#include "Corrin/CorrinConnection.h"

CCorrinConnection::CCorrinConnection(InstrumentCommands* commands, const std::string& configuration)
    : CGpibConnection(commands, configuration, true), m_Interface(&m_Remote) {
    m_Remote.SetCommunicationType(CommunicationType::Gpib);
}

CCorrinConnection::~CCorrinConnection() = default;

bool CCorrinConnection::SetAddress() {
    m_Remote.SetAddress(Address());
    return m_Interface.GetConfig(true) != nullptr;
}
