/*
 * Times a scoped call while holding its owner's lock. The constructor takes the lock, settles the
 * process-wide threshold and, if that is positive, records a label and the start time. The
 * destructor reads the threshold again, logs a slow call and releases the lock.
 */
#include "TolkCommon/services/MethodTimer.h"

#include "Platform/text/Format.h"
#include "Platform/thread/Thread.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

// The threshold, read from the registry while it is unread.
int32_t ReadThreshold() {
    int32_t threshold = PerfThresholdMsec;
    if (threshold != -1) return threshold;
    const int32_t read = GetRegistryInt(kInstrumentsRegistryKey, "PerfThresholdMsec", 0, 0);
    // Only the thread that replaces the -1 stores its reading and logs the change; a loser returns
    // the winner's value. A stored 250 logs "from -0.001 to 0.250".
    if (PerfThresholdMsec.compare_exchange_strong(threshold, read) && read > 0) {
        PerformanceLog("", "changed threshold from %0.3f to %0.3f", threshold / 1000.0,
                       read / 1000.0);
    }
    return PerfThresholdMsec;
}

}  // namespace

MethodTimer::MethodTimer(const char* name, tolk::RecursiveMutex& lock, int pumpIndex)
    : m_lock(lock) {
    // Taken before the start time is read, so waiting for the lock is not counted as call time.
    m_lock.lock();
    if (ReadThreshold() <= 0) return;
    const char* shown = name ? name : "Anon";
    m_label = pumpIndex >= 0
                  ? tolk::Format("%-.30s", tolk::Format("%s %d", shown, pumpIndex).c_str())
                  : tolk::Format("%-.30s", shown);
    m_measuring = true;
    m_start = tolk::GetClock().Now();
}

MethodTimer::~MethodTimer() {
    const int32_t threshold = PerfThresholdMsec;
    if (m_measuring && threshold > 0) {
        const double elapsed =
            std::chrono::duration<double>(tolk::GetClock().Now() - m_start).count();
        if (threshold == 1 || threshold / 1000.0 < elapsed) {
            PerformanceLog(m_label.c_str(), "tid=%d, %0.4f sec",
                           static_cast<int>(tolk::CurrentThreadId()), elapsed);
        }
    }
    m_lock.unlock();
}
