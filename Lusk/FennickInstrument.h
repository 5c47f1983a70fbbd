// A Fennick pump as an instrument of the framework. It reads the pump's
// status and error texts through the Pexin server of its connection and
// sends no packet. A status with errors puts the connection into Error; an
// idle pump, or a clean status while in Error, is Idle; a pump found running
// while the connection is not Triggered (a run started by the contact
// closure) triggers the connection once (run timer and device trigger) and
// makes it Triggered. An alarm is raised at level 1 with the server's text.
//
// The remote-mode watchdog is disabled at construction: it never runs, so
// EnterRemoteMode is never called back.
#pragma once

#include <string>

#include "Lusk/FennickConnection.h"
#include "TolkCommon/instrument/DriverInstrument.h"

class CFennickInstrument : public DriverInstrument<CFennickConnection> {
public:
    CFennickInstrument(InstrumentCommands* commands, const std::string& name);
    ~CFennickInstrument() override;

    const char* InstrumentType() override;
    // Reads the status into the command set's periodic status and follows
    // the pump's state (see above). False without a connection or when the
    // read failed (nothing changed then).
    bool AcquireInstrumentStatus() override;
    // Takes the next error text into the alarm record; false when none.
    bool GetAlarm() override;

    // The held status record; null when the command set is not the Fennick
    // one.
    const PumpLuskStatus* CurrentFennickStatus();
    // The connection's server, null without a connection; no reference is
    // added.
    IPumpLuskControlServer* pFennick();
    // The connection's head size; 100 without a connection.
    int GetHeadSize();
};
