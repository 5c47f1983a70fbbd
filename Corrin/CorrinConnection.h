// The connection to a Corrin heater: a GPIB connection of the framework
// (custom form, comm type 4) that carries a Remote in bus mode and the
// heater's command layer on it. Owned by the framework's connection table
// once the instrument connected with it.
#pragma once

#include <string>

#include "Corrin/CorrinControllerInterface.h"
#include "TolkCommon/connections/GpibConnection.h"
#include "TolkRemote/Remote.h"

class CCorrinConnection : public CGpibConnection {
public:
    CCorrinConnection(InstrumentCommands* commands, const std::string& configuration);
    // Destroys the command layer, then the Remote, then the base.
    ~CCorrinConnection() override;

    CCorrinControllerInterface* pCorrin() { return &m_Interface; }
    int GetAddress() const { return m_Remote.GetGpibAddress(); }
    // Binds the Remote to the connection's address (the first binding opens
    // the device and clears the interface in one exchange on the bus; every
    // binding waits 2000 ms), then reads the configuration, each query an
    // exchange of its own. False when the configuration read failed.
    bool SetAddress();

private:
    Remote m_Remote;
    CCorrinControllerInterface m_Interface;
};
