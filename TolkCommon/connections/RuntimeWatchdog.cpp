/*
 * Builds the run timer and stops its connection's clock, provided a connection is set and the
 * timer enabled.
 */
#include "TolkCommon/connections/RuntimeWatchdog.h"

#include "TolkCommon/connections/Connection.h"

RuntimeWatchdog::RuntimeWatchdog(CConnection* connection, float minutes)
    : WatchdogTimer("RuntimeWatchdog", minutes), m_pConnection(connection) {}

void RuntimeWatchdog::StopRuntimeClock() {
    if (m_pConnection && IsEnabled()) m_pConnection->StopRunTimer();
}
