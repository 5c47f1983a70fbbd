// A clock for tests: time moves only when a test advances it, or when a
// thread sleeps (a sleep moves time forward by its length and returns at
// once).
//
// Every wait on the clock enters its deadline into the clock's VirtualTime,
// and the clock wakes it once time reaches it: a thread of the clock watches
// the time and notifies the condition of each wait that has come due, so no
// wait looks at the time on its own. AdvanceUntil moves time from one pending
// deadline to the next, so a test's virtual time does not depend on how fast
// its threads run.
//
// Made with Sharing::Namespace, the clock joins the time of the current IPC
// namespace: every process of a test that makes one shares one virtual time
// and one table of deadlines, and advancing in any of them goes to the
// earliest deadline of them all.
//
// Locks: a wait holds its own mutex while it enters its deadline; the watcher
// notifies a wait only while it holds that wait's mutex (taken without
// blocking, so a mutex held elsewhere never stalls the other waits), and a
// wait leaves only once the watcher is done with it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Platform/clock/VirtualTime.h"
#include "Platform/process/ThreadStates.h"

namespace tolk {

class VirtualClock final : public Clock {
public:
    enum class Sharing { Process, Namespace };

    explicit VirtualClock(Sharing sharing = Sharing::Process);
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    TimePoint Now() const override;
    WallTime WallNow() const override;
    // Moves time forward by `d` and records the sleep; returns at once.
    void SleepFor(Duration d) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   TimePoint deadline, const std::function<bool()>& ready) override;
    uint64_t BeginOutsideWait(TimePoint deadline) override;
    void EndOutsideWait(uint64_t token) override;

    void Advance(Duration d);
    // Called on the advancing thread after each move of time of this process
    // (an Advance, a sleep, a step of AdvanceUntil), with no lock of the clock
    // held; the UI timers of tests fire
    // from it. An empty observer removes it.
    void SetAdvanceObserver(std::function<void()> observer);
    // Moves time from one pending deadline to the next until `done` holds.
    // A step is taken once the waits that the previous step ended have left,
    // no thread of the processes that share the time is at work (or the
    // threads at work have used a fair amount of processor time: they spin)
    // and the table of deadlines has stayed unchanged for a moment of real
    // time (longer while a wait for something outside the suite's threads is
    // pending, which an answer may still end). With no deadline ahead, time
    // goes to the limit once nothing has changed for half a second. False
    // when `done` still does not hold after `limit` of virtual time.
    bool AdvanceUntil(const std::function<bool()>& done, Duration limit = std::chrono::hours(1));
    void SetWallTime(WallTime t);
    // The sleeps made so far in this process, in order.
    std::vector<Duration> Sleeps() const;
    // Virtual time elapsed since construction.
    Duration Elapsed() const;
    // Whether other processes of the namespace share this time.
    bool Shared() const { return m_time->Shared(); }

private:
    struct Waiter;

    void Enlist(Waiter& waiter);
    void Delist(Waiter& waiter);
    void WatchTime();
    void WakeDue(int64_t now);
    // What the threads of the processes that share the time are doing,
    // this process's advancing thread left out. The watcher counts: a wait
    // that is entering its deadline may be held up behind it.
    ThreadWork MembersWork(const std::vector<int32_t>& members) const;
    // Tells the observer that this process moved time.
    void Moved();

    std::unique_ptr<VirtualTime> m_time;
    const int64_t m_start;
    int m_member = -1;  // this process's entry in the table
    mutable std::mutex m_sleepsLock;
    std::vector<Duration> m_sleeps;
    std::mutex m_observerLock;
    std::function<void()> m_observer;

    std::mutex m_waitersLock;
    std::condition_variable m_notified;
    std::list<Waiter*> m_waiters;
    std::atomic<bool> m_stopping{false};
    std::thread m_watcher;
};

}  // namespace tolk
