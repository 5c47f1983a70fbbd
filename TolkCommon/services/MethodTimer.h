// MethodTimer: the scoped call timer of the suite's COM servers. It holds
// the owner object's lock for the whole call and, while the process-wide
// threshold `PerfThresholdMsec` is above 0, writes the calls slower than the
// threshold (every call at 1) to the performance log as
// "tid=<thread>, <seconds> sec" under a label made from the call's name.
//
// The threshold is read from the registry value "PerfThresholdMsec" below
// Software\Halvor\Instruments (default 0) by the first timer of the process
// that finds it unread (-1); a read that changes it is noted in the log.
// Time is measured on the suite's clock.
#pragma once

#include <string>

#include "Platform/clock/Clock.h"
#include "Platform/thread/RecursiveMutex.h"

class MethodTimer {
public:
    // Enters `lock` (waiting without limit) and starts measuring. The label
    // is the first 30 characters of `name` ("Anon" for null), or of "name
    // pumpIndex" when `pumpIndex` is 0 or more; it stays empty while timing
    // is off.
    MethodTimer(const char* name, tolk::RecursiveMutex& lock, int pumpIndex = -1);
    // Logs the call when it was slow enough, then leaves the lock.
    ~MethodTimer();
    MethodTimer(const MethodTimer&) = delete;
    MethodTimer& operator=(const MethodTimer&) = delete;

    const std::string& Label() const { return m_label; }

private:
    std::string m_label;
    tolk::RecursiveMutex& m_lock;
    bool m_measuring = false;
    tolk::Clock::TimePoint m_start{};
};
