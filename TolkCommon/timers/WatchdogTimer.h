// A timer that measures a period in minutes with a thread of its own, on the
// suite's clock: Restart notes the start and wakes the thread, which sleeps
// until the period has passed (running the timer's expiry action) or the
// timer is stopped, and then until the next start; a change of the period
// or of the enabled flag wakes it to look again. The thread wakes for
// nothing else, whatever the resolution setting says. The thread is made at the first start and
// kept until the timer is destroyed, so a timer restarted at every status request makes no thread
// per request.
//
// Lifetime: the thread shares only a state block with the timer, never the
// timer object, so a thread that outlives the destructor's 10-s wait is
// harmless. The expiry action runs on the timer thread and may stop or
// restart its own timer; it never runs once the timer is being destroyed. A
// copy takes the settings (period, name, enabled, resolution) but no thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tolk {
class Thread;
}

class WatchdogTimer {
public:
    static constexpr unsigned int kDefaultResolutionMs = 1000;
    static constexpr unsigned int kMinResolutionMs = 100;
    static constexpr unsigned int kMaxResolutionMs = 10000;

    // A period above 0 is taken at once; the timer starts at Restart.
    explicit WatchdogTimer(const char* name = nullptr, float minutes = 0);
    WatchdogTimer(const WatchdogTimer& other);
    WatchdogTimer& operator=(const WatchdogTimer& other);
    virtual ~WatchdogTimer();

    // A disabled timer neither starts nor expires; a running thread waits
    // until the timer is enabled again or stopped.
    void Enable(bool enable);
    bool IsEnabled() const;
    // Accepted from 100 ms to 10 s; other values are ignored. A setting the
    // copies carry; the expiry does not wait for it.
    void SetResolution(unsigned int milliseconds);
    unsigned int GetResolution() const;
    // The period, and its whole seconds (cut toward zero).
    void SetTimeout(float minutes);
    float GetTimeout() const;

    // Stops the timer, takes `minutes` as the period when above 0 (0 keeps
    // the period) and starts it when the period is above 0. Ignored while
    // disabled.
    virtual void Restart(float minutes);
    // Ends the run; waits up to 10 s for an expiry action under way (not
    // when called from the timer's own thread, which runs the action).
    void Stop();
    // Stops and disables the timer for good, before what its expiry action
    // touches goes away: the action never runs again, and one under way has
    // ended when this returns, however long it takes (not when called from
    // the timer's own thread, which runs it).
    void Retire();
    // True when not started; false while disabled or before the period has
    // passed (elapsed time rounded to whole seconds); otherwise the timer
    // expires here: stopped, logged, true.
    bool IsExpired();
    // Minutes since the start, in whole seconds; 0 when not started or
    // disabled.
    float GetElapsedTime() const;
    // Milliseconds since the start; 0 when not started or disabled.
    uint32_t GetElapsedMilliseconds() const;
    // Started and neither stopped nor expired.
    bool IsStarted() const;

protected:
    // What the timer thread does when the period has passed.
    void SetExpiryAction(std::function<void()> action);

private:
    struct State;

    // Restarts a run under way with the same period by moving its start to
    // now, without waking the thread; false when the run must be stopped
    // and started anew.
    bool Rearm(float minutes);
    void StartRun();
    bool OnTimerThread();
    static uint32_t Run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::mutex m_threadLock;  // guards m_thread between owner threads and the expiry action
    std::unique_ptr<tolk::Thread> m_thread;  // made at the first start, kept until destruction
};
