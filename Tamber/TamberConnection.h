// The connection to a Tamber controller: a GPIB connection of the framework
// (custom form, comm type 4; the framework's identification reads the board
// and primary address from the registry) that carries a Remote in bus mode
// and the controller's command layer on it. The framework's connection table
// owns it once the instrument connected with it; its last drop deletes it
// with the Remote and the command layer.
#pragma once

#include <string>

#include "Tamber/TamberControllerInterface.h"
#include "TolkCommon/connections/GpibConnection.h"
#include "TolkRemote/Remote.h"

class CTamberConnection : public CGpibConnection {
public:
    CTamberConnection(InstrumentCommands* commands, const std::string& configuration);
    // Destroys the command layer, then the Remote, then the base.
    ~CTamberConnection() override;

    CTamberControllerInterface* pTamber() { return &m_Interface; }
    // The primary address the Remote is bound to.
    int GetAddress() const { return m_Remote.GetGpibAddress(); }
    // One exchange on the bus (up to 10000 ms of waiting for it) for the
    // whole span, inside which the Remote's and the controller's exchanges
    // run: binds the Remote to the connection's address (the first binding
    // opens the device and clears the interface; every binding waits
    // 2000 ms), then reads the controller's configuration. False when the bus
    // was not obtained (nothing done) or the configuration read failed.
    bool SetAddress();

private:
    Remote m_Remote;
    CTamberControllerInterface m_Interface;
};
