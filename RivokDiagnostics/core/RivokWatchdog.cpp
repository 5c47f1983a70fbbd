/*
 * Counts successive ticks with an exchange under way and tells the caller when to copy texts or
 * report a hang.
 */
#include "RivokDiagnostics/core/RivokWatchdog.h"

namespace rivok {

RivokWatchdog::Verdict RivokWatchdog::Tick(bool communicating) {
    Verdict verdict;
    if (!communicating) {
        m_ticks = 0;
        verdict.copyTexts = true;
        return verdict;
    }
    if (++m_ticks > kLimit) {
        m_ticks = 0;
        // Taken before the flag is set, so the first expiry alone asks for the message.
        verdict.showFailure = !m_failureShown;
        m_failureShown = true;
    }
    return verdict;
}

}  // namespace rivok
