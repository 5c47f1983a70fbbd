// The Tamber controller as an instrument of the framework. It reads the
// controller's status through the command layer of its connection and
// follows the controller's run clock: Triggered while the clock runs (a
// clock started outside the server triggers the framework's run timer),
// Idle when it stops or the run time is over, Error while the status type
// is an alarm. Right after the server's own trigger the controller's clock
// may still read 0.00: the first read after it that finds the clock not yet
// started keeps the run Triggered. Its alarm is the text of that status type; reading it clears
// the controller's program.
#pragma once

#include <string>

#include "Tamber/TamberConnection.h"
#include "TolkCommon/instrument/DriverInstrument.h"

class CTamberInstrument : public DriverInstrument<CTamberConnection> {
public:
    // The last two arguments are not used.
    CTamberInstrument(InstrumentCommands* commands, const std::string& name,
                      CConnection* connection = nullptr, int unused = 0);
    ~CTamberInstrument() override;

    const char* InstrumentType() override;
    // The framework's trigger; a read after it that finds the controller's
    // clock not yet started is taken for the run's first moment.
    bool Trigger(float runTime) override;
    // Stops the run timer, then stops and zeroes the controller's clock.
    void StopRuntimeClock() override;
    // Reads the status and follows the controller's clock (see above). False
    // without a connection or when the read failed (nothing changed then).
    bool AcquireInstrumentStatus() override;
    // For an alarm status type: the alarm record gets level 1 and the text,
    // the controller's program is cleared and the status read again; true.
    // False without an alarm.
    bool GetAlarm() override;

    // The held status record.
    const CTamberStatus* CurrentTamberStatus();
    // The connection's primary address; 0 without a connection.
    int GetAddress();
    // The connection's command layer; null without a connection.
    CTamberControllerInterface* pTamber();

private:
    // Set by the server's own trigger, cleared by the next status read.
    bool m_firstReadAfterTrigger = false;
};
