/*
 * Counts ticks without a heartbeat and ticks after an exit request, and turns both counts into the
 * verdict its caller acts on.
 */
#include "IxtalDiagnostics/core/Watchdog.h"

namespace ixtal {

Watchdog::Verdict Watchdog::Tick(bool heartbeat, bool resetPending, bool exitRequested) {
    Verdict verdict;
    m_missed = heartbeat ? 0 : m_missed + 1;
    if (m_missed >= Limit(resetPending)) {
        if (!m_failureOpen) {
            m_failureOpen = true;
            verdict.showFailure = true;
        }
        // Restarted even while the message is open, so each report needs its own full run of
        // misses.
        m_missed = 0;
    }
    if (exitRequested) verdict.endProgram = ++m_exitTicks >= 2;
    return verdict;
}

}  // namespace ixtal
