// The Corrin heater as an instrument of the framework. It reads the heater's
// status through its connection's command layer: Error while the heater
// reports an alarm state, otherwise Triggered while the framework's run
// timer runs (the heater has no run clock of its own) and Idle when it does
// not. Its alarm is the text of the alarm state; nothing is cleared on the
// heater.
#pragma once

#include <string>

#include "Corrin/CorrinConnection.h"
#include "TolkCommon/instrument/DriverInstrument.h"

class CCorrinInstrument : public DriverInstrument<CCorrinConnection> {
public:
    // The last two arguments are not used.
    CCorrinInstrument(InstrumentCommands* commands, const std::string& name,
                      CConnection* connection = nullptr, int unused = 0);
    ~CCorrinInstrument() override;

    const char* InstrumentType() override;
    // False without a connection or when the read failed.
    bool AcquireInstrumentStatus() override;
    // For alarm states 1 and 2: the alarm record gets level 1 and the text,
    // and the status is read again; true. False for state 0 (no alarm) and
    // any state without a text.
    bool GetAlarm() override;

    const CCorrinStatus* CurrentCorrinStatus();
    // The connection's command layer; null without a connection.
    CCorrinControllerInterface* pCorrin();
};
