/*
 * Binds a watchdog timer to an instrument, so that expiry calls the instrument's
 * EnterRemoteMode(false) if the watchdog is still enabled.
 */
#include "TolkCommon/instrument/RemoteWatchdog.h"

#include "TolkCommon/instrument/Instrument.h"

RemoteWatchdog::RemoteWatchdog(CInstrument* instrument, float minutes)
    : WatchdogTimer("RemoteWatchdog", minutes), m_pInstrument(instrument) {
    SetExpiryAction([this] { ExitRemoteMode(); });
}

RemoteWatchdog::RemoteWatchdog(const RemoteWatchdog& other)
    : WatchdogTimer(other), m_pInstrument(other.m_pInstrument) {
    // The action captures this, so the copy sets its own; it then works on the copy's instrument
    // pointer, not on other's.
    SetExpiryAction([this] { ExitRemoteMode(); });
}

RemoteWatchdog& RemoteWatchdog::operator=(const RemoteWatchdog& other) {
    WatchdogTimer::operator=(other);
    m_pInstrument = other.m_pInstrument;
    return *this;
}

void RemoteWatchdog::Restart(float minutes) {
    if (IsEnabled()) WatchdogTimer::Restart(minutes);
}

void RemoteWatchdog::ExitRemoteMode() {
    if (m_pInstrument && IsEnabled()) m_pInstrument->EnterRemoteMode(false);
}
