/*
 * Implements the system clock on the standard library and keeps the process-wide pointer through
 * which GetClock finds the installed clock.
 */
#include "Platform/clock/Clock.h"

#include <atomic>
#include <thread>

namespace tolk {

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};
}  // namespace

uint32_t Clock::TickCount() const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch());
    // Keeps the low 32 bits, so the tick wraps after about 49.7 days: 4294967301 ms reads as 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

Clock::TimePoint SystemClock::Now() const {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

Clock::WallTime SystemClock::WallNow() const {
    return std::chrono::system_clock::now();
}

void SystemClock::SleepFor(Duration d) {
    std::this_thread::sleep_for(d);
}

bool SystemClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            TimePoint deadline, const std::function<bool()>& ready) {
    return cv.wait_until(lock, deadline, ready);
}

Clock& GetClock() {
    return *g_clock.load();
}

bool ClockIsReal() {
    return dynamic_cast<SystemClock*>(&GetClock()) != nullptr;
}

ScopedClock::ScopedClock(Clock& clock) : m_previous(g_clock.exchange(&clock)) {}

// Scopes must end in reverse order of their making, or an older scope's end would uninstall a
// newer clock.
ScopedClock::~ScopedClock() {
    g_clock.store(m_previous);
}

}  // namespace tolk
