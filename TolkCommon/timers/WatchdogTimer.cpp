#include "TolkCommon/timers/WatchdogTimer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>

#include "Platform/clock/Clock.h"
#include "Platform/thread/Thread.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {
constexpr uint32_t kStopWaitMs = 10000;
}

// What the timer and its thread share. `generation` changes at every start,
// stop and expiry: a run whose generation is gone ends at its next check.
struct WatchdogTimer::State {
    std::mutex lock;
    std::condition_variable changed;
    std::string name;
    float timeoutMinutes = 0;
    int timeoutSeconds = 0;
    bool enabled = true;
    unsigned int resolutionMs = kDefaultResolutionMs;
    bool started = false;
    uint32_t startTick = 0;
    tolk::Clock::TimePoint startTime{};
    uint64_t generation = 0;
    uint64_t settings = 0;  // changes when the period or the enabled flag does
    bool acting = false;    // the expiry action is under way
    bool quit = false;      // the timer is being destroyed: the thread ends

    // Held while the expiry action runs; the timer's destructor takes it to
    // take the action away.
    std::mutex actionLock;
    std::function<void()> action;

    void TakeSettings(const State& other) {
        name = other.name;
        timeoutMinutes = other.timeoutMinutes;
        timeoutSeconds = other.timeoutSeconds;
        enabled = other.enabled;
        resolutionMs = other.resolutionMs;
    }
    int ElapsedSeconds() const {
        uint32_t ms = tolk::TickDiff(tolk::GetClock().TickCount(), startTick);
        return static_cast<int>(std::floor(ms / 1000.0 + 0.5));
    }
    // The first moment at which the period counts as passed: elapsed whole
    // seconds are rounded, so half a second before the last one. The caller
    // holds `lock`.
    tolk::Clock::TimePoint Deadline() const {
        return startTime + std::chrono::milliseconds(int64_t{timeoutSeconds} * 1000 - 500);
    }
    // Notes a change of the period or the enabled flag for the thread; the
    // caller holds `lock`.
    void SettingsChanged() {
        ++settings;
        changed.notify_all();
    }
    // Ends the current run; the caller holds `lock`.
    void EndRun() {
        started = false;
        ++generation;
        changed.notify_all();
    }
    // Expires the timer when its period has passed; the caller holds `lock`.
    bool ExpireIfDue() {
        if (!started || !enabled || ElapsedSeconds() < timeoutSeconds) return false;
        EndRun();
        return true;
    }
};

namespace {

void LogExpiry(const std::string& name, float minutes) {
    DiagnosticLog(DiagDebug, "DEBUG", "%s Time expired!!! (period=%.3f)", name.c_str(), minutes);
}

}  // namespace

WatchdogTimer::WatchdogTimer(const char* name, float minutes) : m_state(std::make_shared<State>()) {
    m_state->name = name ? name : "";
    m_state->timeoutMinutes = minutes;
    if (minutes > 0) m_state->timeoutSeconds = static_cast<int>(minutes * 60);
}

WatchdogTimer::WatchdogTimer(const WatchdogTimer& other) : m_state(std::make_shared<State>()) {
    std::lock_guard lock(other.m_state->lock);
    m_state->TakeSettings(*other.m_state);
}

WatchdogTimer& WatchdogTimer::operator=(const WatchdogTimer& other) {
    if (this == &other) return *this;
    Stop();
    std::scoped_lock lock(m_state->lock, other.m_state->lock);
    m_state->TakeSettings(*other.m_state);
    return *this;
}

WatchdogTimer::~WatchdogTimer() {
    Stop();
    {
        std::lock_guard lock(m_state->lock);
        m_state->quit = true;
        m_state->changed.notify_all();
    }
    {
        std::lock_guard gate(m_state->actionLock);
        m_state->action = nullptr;
    }
    std::unique_ptr<tolk::Thread> thread;
    {
        std::lock_guard lock(m_threadLock);
        thread = std::move(m_thread);
    }
    if (thread && thread->Join(kStopWaitMs) != tolk::WaitResult::Obtained) {
        DiagnosticLog(DiagError, "Timeout", "Timed out waiting for timer to stop");
    }
}

void WatchdogTimer::Enable(bool enable) {
    std::lock_guard lock(m_state->lock);
    m_state->enabled = enable;
    m_state->SettingsChanged();
}

bool WatchdogTimer::IsEnabled() const {
    std::lock_guard lock(m_state->lock);
    return m_state->enabled;
}

void WatchdogTimer::SetResolution(unsigned int milliseconds) {
    if (milliseconds < kMinResolutionMs || milliseconds > kMaxResolutionMs) return;
    std::lock_guard lock(m_state->lock);
    m_state->resolutionMs = milliseconds;
}

unsigned int WatchdogTimer::GetResolution() const {
    std::lock_guard lock(m_state->lock);
    return m_state->resolutionMs;
}

void WatchdogTimer::SetTimeout(float minutes) {
    std::lock_guard lock(m_state->lock);
    m_state->timeoutMinutes = minutes;
    m_state->timeoutSeconds = static_cast<int>(minutes * 60);
    m_state->SettingsChanged();
}

float WatchdogTimer::GetTimeout() const {
    std::lock_guard lock(m_state->lock);
    return m_state->timeoutMinutes;
}

void WatchdogTimer::Restart(float minutes) {
    if (!IsEnabled()) return;
    DiagnosticLog(DiagDebug, "DEBUG", "Restart(%.1f) called", minutes);
    if (Rearm(minutes)) return;
    Stop();
    if (minutes > 0) SetTimeout(minutes);
    if (GetTimeout() > 0) StartRun();
}

bool WatchdogTimer::Rearm(float minutes) {
    std::lock_guard lock(m_state->lock);
    State& state = *m_state;
    if (!state.started || !state.enabled || state.acting) return false;
    if (minutes > 0 && minutes != state.timeoutMinutes) return false;
    // The deadline only moves later: the thread, asleep until the earlier
    // one, finds the period not yet passed when it wakes and sleeps on until
    // the new one, so it need not be woken now.
    state.startTick = tolk::GetClock().TickCount();
    state.startTime = tolk::GetClock().Now();
    return true;
}

void WatchdogTimer::StartRun() {
    {
        std::lock_guard lock(m_state->lock);
        m_state->started = true;
        m_state->startTick = tolk::GetClock().TickCount();
        m_state->startTime = tolk::GetClock().Now();
        ++m_state->generation;
        m_state->changed.notify_all();
    }
    std::lock_guard lock(m_threadLock);
    if (m_thread) return;
    auto thread = std::make_unique<tolk::Thread>();
    if (thread->Start([state = m_state] { return Run(state); })) m_thread = std::move(thread);
}

bool WatchdogTimer::OnTimerThread() {
    std::lock_guard lock(m_threadLock);
    return m_thread && m_thread->IsCurrentThread();
}

void WatchdogTimer::Stop() {
    std::unique_lock lock(m_state->lock);
    if (m_state->started) m_state->EndRun();
    if (!m_state->acting) return;
    lock.unlock();
    if (OnTimerThread()) return;
    lock.lock();
    if (!tolk::GetClock().WaitFor(lock, m_state->changed, std::chrono::milliseconds(kStopWaitMs),
                                  [&] { return !m_state->acting; })) {
        DiagnosticLog(DiagError, "Timeout", "Timed out waiting for timer to stop");
    }
}

void WatchdogTimer::Retire() {
    {
        std::lock_guard lock(m_state->lock);
        m_state->enabled = false;
        if (m_state->started) m_state->EndRun();
    }
    if (OnTimerThread()) return;
    std::lock_guard gate(m_state->actionLock);
    m_state->action = nullptr;
}

bool WatchdogTimer::IsExpired() {
    std::unique_lock lock(m_state->lock);
    if (!m_state->started) return true;
    if (!m_state->ExpireIfDue()) return false;
    std::string name = m_state->name;
    float minutes = m_state->timeoutMinutes;
    lock.unlock();
    LogExpiry(name, minutes);
    return true;
}

float WatchdogTimer::GetElapsedTime() const {
    std::lock_guard lock(m_state->lock);
    if (!m_state->started || !m_state->enabled) return 0;
    return static_cast<float>(m_state->ElapsedSeconds()) / 60;
}

uint32_t WatchdogTimer::GetElapsedMilliseconds() const {
    std::lock_guard lock(m_state->lock);
    if (!m_state->started || !m_state->enabled) return 0;
    return tolk::TickDiff(tolk::GetClock().TickCount(), m_state->startTick);
}

bool WatchdogTimer::IsStarted() const {
    std::lock_guard lock(m_state->lock);
    return m_state->started;
}

void WatchdogTimer::SetExpiryAction(std::function<void()> action) {
    std::lock_guard gate(m_state->actionLock);
    m_state->action = std::move(action);
}

uint32_t WatchdogTimer::Run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->lock);
    for (;;) {
        // Asleep between runs; a start or the destructor wakes it.
        state->changed.wait(lock, [&] { return state->started || state->quit; });
        if (state->quit) return 0;
        const uint64_t generation = state->generation;
        auto stale = [&] { return state->quit || state->generation != generation; };
        bool expired = false;
        while (!stale() && !(expired = state->ExpireIfDue())) {
            // Asleep until the deadline, or, while disabled, until the
            // settings change; a deadline that the tick count has not quite
            // reached yet is looked at again a moment later.
            const uint64_t settings = state->settings;
            auto changedAgain = [&] { return stale() || state->settings != settings; };
            if (state->enabled) {
                const auto soonest = tolk::GetClock().Now() + std::chrono::milliseconds(1);
                tolk::GetClock().WaitUntil(lock, state->changed,
                                           std::max(state->Deadline(), soonest), changedAgain);
            } else {
                state->changed.wait(lock, changedAgain);
            }
        }
        if (!expired) continue;
        std::string name = state->name;
        float minutes = state->timeoutMinutes;
        state->acting = true;
        lock.unlock();
        LogExpiry(name, minutes);
        {
            std::lock_guard gate(state->actionLock);
            if (state->action) state->action();
        }
        lock.lock();
        state->acting = false;
        state->changed.notify_all();
    }
}
