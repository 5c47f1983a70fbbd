// The Lusk pumps of a Pexin module as an instrument of the framework. It
// reads the module's status and alarms through the front end of its
// connection and sends no packet. A status that reports errors puts the
// connection into Error, a clean one brings an Error back to Idle; any other
// state change is the adapter's. An alarm is raised at level 1 with the
// module's text, whatever its severity.
//
// The remote-mode watchdog is disabled at construction: it never runs, so
// EnterRemoteMode is never called back.
#pragma once

#include <string>

#include "Lusk/LuskConnection.h"
#include "TolkCommon/instrument/DriverInstrument.h"

class CLuskInstrument : public DriverInstrument<CLuskConnection> {
public:
    // The last two arguments are not used.
    CLuskInstrument(InstrumentCommands* commands, const std::string& name,
                    CConnection* connection = nullptr, int unused = 0);
    ~CLuskInstrument() override;

    const char* InstrumentType() override;
    // Reads the status into the command set's periodic status. False without
    // a connection or when the read failed (nothing changed then).
    bool AcquireInstrumentStatus() override;
    // Takes the oldest queued alarm into the alarm record; false when none.
    bool GetAlarm() override;

    // The held status record; null when the command set is not the Lusk one.
    const Pexin_Status* CurrentLuskStatus();
    // The front end of the connection; null without a connection.
    HalvorPexin* pLusk();
};
