#include "Platform/clock/VirtualClock.h"

namespace tolk {

namespace {
// How often a virtual wait looks at the virtual time again; real time, short
// enough that a test never notices it.
constexpr auto kWaitPoll = std::chrono::microseconds(200);
// Virtual time starts well away from zero so that "no time yet" is never a
// valid reading, and the 32-bit tick starts near its wrap.
constexpr int64_t kStartNs = int64_t{0xFFFF0000} * 1000000;
}  // namespace

VirtualClock::VirtualClock()
    : m_wallBaseNs(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count()) {}

Clock::TimePoint VirtualClock::Now() const {
    return TimePoint(Duration(kStartNs + m_offsetNs.load()));
}

Clock::WallTime VirtualClock::WallNow() const {
    auto ns = std::chrono::nanoseconds(m_wallBaseNs.load() + m_offsetNs.load());
    return WallTime(std::chrono::duration_cast<WallTime::duration>(ns));
}

void VirtualClock::SleepFor(Duration d) {
    {
        std::lock_guard guard(m_sleepsLock);
        m_sleeps.push_back(d);
    }
    if (d.count() > 0) Advance(d);
}

bool VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             TimePoint deadline, const std::function<bool()>& ready) {
    while (!ready()) {
        if (Now() >= deadline) return ready();
        cv.wait_for(lock, kWaitPoll);
    }
    return true;
}

void VirtualClock::Advance(Duration d) {
    m_offsetNs.fetch_add(d.count());
    std::function<void()> observer;
    {
        std::lock_guard guard(m_observerLock);
        observer = m_observer;
    }
    if (observer) observer();
}

void VirtualClock::SetAdvanceObserver(std::function<void()> observer) {
    std::lock_guard guard(m_observerLock);
    m_observer = std::move(observer);
}

void VirtualClock::SetWallTime(WallTime t) {
    auto target = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
    m_wallBaseNs.store(target.count() - m_offsetNs.load());
}

std::vector<Clock::Duration> VirtualClock::Sleeps() const {
    std::lock_guard guard(m_sleepsLock);
    return m_sleeps;
}

Clock::Duration VirtualClock::Elapsed() const {
    return Duration(m_offsetNs.load());
}

}  // namespace tolk
