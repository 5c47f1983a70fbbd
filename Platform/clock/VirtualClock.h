// A clock for tests: time moves only when the test advances it, or when a
// thread sleeps (a sleep moves time forward by its length and returns at
// once). Waits with a deadline end as soon as the virtual time reaches it.
#pragma once

#include <atomic>
#include <vector>

#include "Platform/clock/Clock.h"

namespace tolk {

class VirtualClock final : public Clock {
public:
    VirtualClock();

    TimePoint Now() const override;
    WallTime WallNow() const override;
    // Moves time forward by `d` and records the sleep; returns at once.
    void SleepFor(Duration d) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   TimePoint deadline, const std::function<bool()>& ready) override;

    void Advance(Duration d);
    // Called on the advancing thread after each move of time (an Advance or
    // a sleep), with no lock of the clock held; the UI timers of tests fire
    // from it. An empty observer removes it.
    void SetAdvanceObserver(std::function<void()> observer);
    void SetWallTime(WallTime t);
    // The sleeps made so far, in order.
    std::vector<Duration> Sleeps() const;
    // Total virtual time elapsed since construction.
    Duration Elapsed() const;

private:
    std::atomic<int64_t> m_offsetNs{0};
    std::atomic<int64_t> m_wallBaseNs;
    mutable std::mutex m_sleepsLock;
    std::vector<Duration> m_sleeps;
    std::mutex m_observerLock;
    std::function<void()> m_observer;
};

}  // namespace tolk
