#include "Platform/clock/VirtualClock.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace tolk {

namespace {

using RealClock = std::chrono::steady_clock;

// Virtual time starts well away from zero so that "no time yet" is never a
// valid reading, and the 32-bit tick starts near its wrap.
constexpr int64_t kStartNs = int64_t{0xFFFF0000} * 1000000;
// How long the table of deadlines must stay unchanged, with no thread of
// the processes that share the time at work, before AdvanceUntil moves time
// on: long enough for a woken thread to reach its next wait, and longer
// while a thread waits for an answer from outside.
constexpr auto kQuiet = std::chrono::milliseconds(2);
constexpr auto kOutsideQuiet = std::chrono::milliseconds(50);
// Threads that have used this much processor time while they stayed at work
// (one that spins) no longer hold time back from the next deadline. Counted
// in processor time, not real time: on a loaded machine a thread may wait
// long for a processor before it reaches its wait.
constexpr auto kBusyLimit = std::chrono::milliseconds(200);
// Going to the limit with no deadline ahead waits longer for threads at
// work: one that has not reached its wait yet would find its time-out
// already passed.
constexpr auto kIdleBusyLimit = std::chrono::seconds(5);
// With no deadline ahead within its limit, AdvanceUntil goes to the limit
// once nothing has changed for this long.
constexpr auto kIdle = std::chrono::milliseconds(500);
// Real time after which AdvanceUntil gives up when waits that have come due
// never leave.
constexpr auto kStall = std::chrono::seconds(30);
// How the watcher retries a wait's mutex that another thread holds.
constexpr int kBusyRounds = 100;
constexpr auto kBusyPause = std::chrono::microseconds(100);

}  // namespace

// One wait of this process, on its waiting thread's stack.
struct VirtualClock::Waiter {
    int64_t at;         // the deadline, in elapsed virtual time
    std::mutex* mutex;  // the wait's own mutex and condition
    std::condition_variable* cv;
    int slot = -1;       // its entry in the shared table
    bool woken = false;  // the watcher has taken it up
    int notifying = 0;   // the watcher is at it right now
};

VirtualClock::VirtualClock(Sharing sharing)
    : m_time(VirtualTime::Open(sharing == Sharing::Namespace)),
      m_start(m_time ? m_time->Elapsed() : 0) {
    if (!m_time) throw std::runtime_error("no virtual time could be made");
    m_member = m_time->Enter(VirtualTime::Entry::Member);
    m_watcher = std::thread([this] { WatchTime(); });
}

VirtualClock::~VirtualClock() {
    m_stopping = true;
    m_time->WakeAll();
    m_watcher.join();
    m_time->Leave(m_member);
}

Clock::TimePoint VirtualClock::Now() const {
    return TimePoint(Duration(kStartNs + m_time->Elapsed()));
}

Clock::WallTime VirtualClock::WallNow() const {
    auto ns = std::chrono::nanoseconds(m_time->WallBase() + m_time->Elapsed());
    return WallTime(std::chrono::duration_cast<WallTime::duration>(ns));
}

void VirtualClock::SleepFor(Duration d) {
    {
        std::lock_guard guard(m_sleepsLock);
        m_sleeps.push_back(d);
    }
    Advance(d);
}

bool VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             TimePoint deadline, const std::function<bool()>& ready) {
    const int64_t at = deadline.time_since_epoch().count() - kStartNs;
    for (;;) {
        if (ready()) return true;
        if (m_time->Elapsed() >= at) return false;
        Waiter waiter{at, lock.mutex(), &cv};
        Enlist(waiter);
        while (!ready() && m_time->Elapsed() < at) cv.wait(lock);
        // The watcher may need this mutex to finish with the waiter.
        lock.unlock();
        Delist(waiter);
        lock.lock();
    }
}

uint64_t VirtualClock::BeginOutsideWait(TimePoint deadline) {
    int slot =
        m_time->Enter(VirtualTime::Entry::Outside, deadline.time_since_epoch().count() - kStartNs);
    return static_cast<uint64_t>(slot + 1);
}

void VirtualClock::EndOutsideWait(uint64_t token) {
    if (token != 0) m_time->Leave(static_cast<int>(token - 1));
}

void VirtualClock::Advance(Duration d) {
    m_time->Advance(d.count());
    Moved();
}

void VirtualClock::SetAdvanceObserver(std::function<void()> observer) {
    std::lock_guard guard(m_observerLock);
    m_observer = std::move(observer);
}

void VirtualClock::Moved() {
    std::function<void()> observer;
    {
        std::lock_guard guard(m_observerLock);
        observer = m_observer;
    }
    if (observer) observer();
}

bool VirtualClock::AdvanceUntil(const std::function<bool()>& done, Duration limit) {
    const int64_t end = m_time->Elapsed() + limit.count();
    auto lastChange = RealClock::now();
    // The processor time the members' threads had used when a look after
    // the last change first found one of them at work; negative until then.
    constexpr std::chrono::nanoseconds kNotYet{-1};
    std::chrono::nanoseconds usedAtChange = kNotYet;
    const auto changed = [&] {
        lastChange = RealClock::now();
        usedAtChange = kNotYet;
    };
    for (;;) {
        if (done()) return true;
        if (m_time->Elapsed() > end) return false;  // threads that sleep went past it
        const VirtualTime::Pending pending = m_time->Look();
        const auto quiet = pending.outside && !pending.due ? kOutsideQuiet : kQuiet;
        if (m_time->WaitForChange(pending.version, quiet)) {
            changed();
            continue;
        }
        const auto unchanged = RealClock::now() - lastChange;
        if (pending.due) {  // woken waits that have not left yet
            if (unchanged > kStall) return done();
            continue;
        }
        const ThreadWork work = MembersWork(pending.members);
        if (work.busy && usedAtChange == kNotYet) usedAtChange = work.used;
        // Work done since the change; a thread that ended takes its share away.
        const auto worked = usedAtChange == kNotYet
                                ? std::chrono::nanoseconds{}
                                : std::max(work.used - usedAtChange, std::chrono::nanoseconds{});
        // A thread that never gets a processor must not hold time back forever.
        const bool busy = work.busy && unchanged < kStall;
        if (busy && worked < kBusyLimit) continue;
        // A wait may have entered its deadline since the look, and gone to
        // sleep before the threads were read: time then stays, and the
        // next look sees it.
        if (pending.next && *pending.next <= end) {
            if (m_time->AdvanceTo(*pending.next, pending.version)) Moved();
            changed();
        } else if (m_time->Elapsed() >= end) {
            return done();
        } else if (unchanged >= kIdle && !(busy && worked < kIdleBusyLimit)) {
            if (m_time->AdvanceTo(end, pending.version)) Moved();
            changed();
        }
    }
}

ThreadWork VirtualClock::MembersWork(const std::vector<int32_t>& members) const {
    const pid_t self = getpid();
    ThreadWork all;
    for (int32_t pid : members) {
        const ThreadWork work = pid == self ? ReadThreadWork(pid, {gettid()}) : ReadThreadWork(pid);
        all.busy = all.busy || work.busy;
        all.used += work.used;
    }
    return all;
}

void VirtualClock::SetWallTime(WallTime t) {
    auto target = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
    m_time->SetWallBase(target.count() - m_time->Elapsed());
}

std::vector<Clock::Duration> VirtualClock::Sleeps() const {
    std::lock_guard guard(m_sleepsLock);
    return m_sleeps;
}

Clock::Duration VirtualClock::Elapsed() const {
    return Duration(m_time->Elapsed() - m_start);
}

// With the wait's mutex held, so that the watcher cannot notify between the
// wait's look at the time and its sleep on the condition.
void VirtualClock::Enlist(Waiter& waiter) {
    {
        std::lock_guard guard(m_waitersLock);
        m_waiters.push_back(&waiter);
    }
    waiter.slot = m_time->Enter(VirtualTime::Entry::Wait, waiter.at);
}

// Without the wait's mutex.
void VirtualClock::Delist(Waiter& waiter) {
    {
        std::unique_lock guard(m_waitersLock);
        m_notified.wait(guard, [&] { return waiter.notifying == 0; });
        m_waiters.remove(&waiter);
    }
    m_time->Leave(waiter.slot);
}

void VirtualClock::WatchTime() {
    uint64_t seen = 0;
    while (!m_stopping) {
        seen = m_time->WaitForTimeMove(seen, m_stopping);
        WakeDue(m_time->Elapsed());
    }
}

// Notifies every wait whose deadline `now` has reached. A wait's mutex that
// another thread holds is tried again after the others, so that a thread
// holding it while it waits elsewhere is woken first.
void VirtualClock::WakeDue(int64_t now) {
    std::list<Waiter*> due;
    {
        std::lock_guard guard(m_waitersLock);
        for (Waiter* waiter : m_waiters) {
            if (waiter->woken || waiter->at > now) continue;
            waiter->woken = true;
            ++waiter->notifying;
            due.push_back(waiter);
        }
    }
    for (int round = 1; !due.empty(); ++round) {
        for (auto it = due.begin(); it != due.end();) {
            Waiter* waiter = *it;
            if (!waiter->mutex->try_lock()) {
                ++it;
                continue;
            }
            waiter->cv->notify_all();
            waiter->mutex->unlock();
            {
                std::lock_guard guard(m_waitersLock);
                --waiter->notifying;
            }
            m_notified.notify_all();
            it = due.erase(it);
        }
        if (due.empty()) break;
        if (round < kBusyRounds) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(kBusyPause);
        }
    }
}

}  // namespace tolk
