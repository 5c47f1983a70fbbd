// The one clock of the suite. Every sleep, wait, time-out and clock reading
// goes through the clock installed here, so that tests can install a
// VirtualClock and never wait for real seconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tolk {

class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    // Monotonic time.
    virtual TimePoint Now() const = 0;
    // Calendar time (local files, log stamps, stored dates).
    virtual WallTime WallNow() const = 0;
    // Blocks the calling thread for the given time.
    virtual void SleepFor(Duration d) = 0;
    // Waits on `cv` (with `lock` held) until `ready()` is true or `deadline`
    // has passed; returns the last value of `ready()`. The caller notifies
    // `cv` when the condition may have changed.
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           TimePoint deadline, const std::function<bool()>& ready) = 0;

    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration d,
                 const std::function<bool()>& ready) {
        return WaitUntil(lock, cv, Now() + d, ready);
    }
    void SleepMs(uint32_t ms) { SleepFor(std::chrono::milliseconds(ms)); }

    // A wait for something outside the suite's own threads (a descriptor,
    // another process's mutex) that looks at this clock as it goes, until
    // `deadline`: a token for EndOutsideWait. A virtual clock keeps the
    // deadline among those it moves time to; other clocks ignore it. Use
    // OutsideWait rather than the pair.
    virtual uint64_t BeginOutsideWait(TimePoint /*deadline*/) { return 0; }
    virtual void EndOutsideWait(uint64_t /*token*/) {}
    // 32-bit millisecond tick that wraps; compare two ticks with TickDiff only.
    uint32_t TickCount() const;
};

// Milliseconds from `earlier` to `later`, correct across one wrap of the tick.
inline uint32_t TickDiff(uint32_t later, uint32_t earlier) {
    return later - earlier;
}

class SystemClock final : public Clock {
public:
    TimePoint Now() const override;
    WallTime WallNow() const override;
    void SleepFor(Duration d) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   TimePoint deadline, const std::function<bool()>& ready) override;
};

// The clock every caller uses: the system clock unless one is installed.
Clock& GetClock();

// Whether GetClock() is a SystemClock: a wait on it can then be left to
// the kernel whole, with no looks at the clock between.
bool ClockIsReal();

// Announces a wait for something outside the suite's threads to the clock
// installed at its start, for as long as it lives.
class OutsideWait {
public:
    explicit OutsideWait(Clock::TimePoint deadline)
        : m_clock(GetClock()), m_token(m_clock.BeginOutsideWait(deadline)) {}
    ~OutsideWait() { m_clock.EndOutsideWait(m_token); }
    OutsideWait(const OutsideWait&) = delete;
    OutsideWait& operator=(const OutsideWait&) = delete;

private:
    Clock& m_clock;
    uint64_t m_token;
};

// Installs `clock` for the whole process while it lives; the previous clock
// comes back when it is destroyed. The installed clock must outlive every
// thread that may use it.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

}  // namespace tolk
