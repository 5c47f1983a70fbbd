// The remote-mode watchdog of an instrument: every status read restarts it;
// when no read comes within its period the timer thread takes the instrument
// out of remote mode (EnterRemoteMode(false)). Stopping it never does.
#pragma once

#include "TolkCommon/timers/WatchdogTimer.h"

class CInstrument;

class RemoteWatchdog : public WatchdogTimer {
public:
    explicit RemoteWatchdog(CInstrument* instrument = nullptr, float minutes = 1.0f);
    RemoteWatchdog(const RemoteWatchdog& other);
    RemoteWatchdog& operator=(const RemoteWatchdog& other);

    // Nothing while disabled.
    void Restart(float minutes) override;
    // When bound to an instrument and enabled: the instrument's
    // EnterRemoteMode(false).
    void ExitRemoteMode();

    CInstrument* m_pInstrument;  // not owned
};
