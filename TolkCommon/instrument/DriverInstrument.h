// What the drivers of the device libraries (Tamber, Corrin, Lusk) share
// under the framework: their connection of type `Connection` (a custom
// connection, comm type 4, that carries the driver's own front end), found
// by the instrument's connection id at each call and made for a
// configuration when there is none yet, the address binding, a remote mode
// that sends nothing, and the data they ignore.
//
// The framework's connection table owns the connection; every operation
// answers false (or null) while there is none. Calls are serialised by the
// caller.
#pragma once

#include <string>

#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/services/DiagnosticLog.h"

template <typename Connection>
class DriverInstrument : public CInstrument {
public:
    // Restarts (enter) or stops the remote-mode watchdog; sends nothing;
    // false.
    bool EnterRemoteMode(bool enter) override {
        if (enter) {
            m_RemoteWatchdog.Restart(0);
        } else {
            m_RemoteWatchdog.Stop();
        }
        return false;
    }
    // Does nothing.
    virtual void AcceptData(PeriodicData* /*data*/) {}

    using CInstrument::GetConnection;
    // The registered connection, else a new one for `configuration` that the
    // caller hands to the framework's set-up (which then owns it).
    Connection* GetConnection(const char* configuration) {
        if (Connection* connection = DriverConnection()) return connection;
        return new Connection(m_pCommands, configuration);
    }
    // The connection's binding of its address; false without a connection.
    bool SetAddress() {
        Connection* connection = DriverConnection();
        return connection && connection->SetAddress();
    }

protected:
    DriverInstrument(InstrumentCommands* commands, const std::string& name)
        : CInstrument(commands, name) {}

    Connection* DriverConnection() {
        return dynamic_cast<Connection*>(CInstrument::GetConnection());
    }
    // "<call> (<configuration>, 0x<id>)" at level 4 under "Comm".
    void LogCall(const char* call, Connection& connection) {
        DiagnosticLog(DiagDebug, "Comm", "%s (%s, 0x%08lx)", call, connection.ConfigName().c_str(),
                      static_cast<unsigned long>(m_lConnectionId));
    }
};
