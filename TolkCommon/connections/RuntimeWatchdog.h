// The run timer of a connection: measures the current run from the trigger
// for the run time the method gives. At expiry the timer stops itself, which
// is all that stopping the connection's run clock does; the timer thread
// never calls into the connection.
#pragma once

#include "TolkCommon/timers/WatchdogTimer.h"

class CConnection;

class RuntimeWatchdog : public WatchdogTimer {
public:
    RuntimeWatchdog(CConnection* connection, float minutes);

    // When it has a connection and is enabled: the connection's StopRunTimer.
    void StopRuntimeClock();

    CConnection* m_pConnection;  // not owned
};
