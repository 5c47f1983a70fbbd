#include "Platform/ipc/NamedMutex.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/clock/Monotonic.h"
#include "Platform/ipc/SharedSegment.h"
#include "Platform/thread/ThreadSanitizer.h"

namespace tolk {

// One mapping per mutex and process, shared by every handle to it: the
// system tracks robust mutexes by address, so a thread must always reach a
// mutex through the same mapping. It also counts the holds of this
// process's threads, so that a thread releases only what it holds.
//
// While any thread of the process holds the mutex, the mapping keeps itself
// alive (`held`): the system's list of the owner's robust mutexes points
// into it, so it must stay mapped until the owner releases the mutex or
// ends, even when another thread dropped the last handle meanwhile. The
// owner reaches it again through Open, and waiters of other processes get
// it when the owner ends.
struct NamedMutexMapping {
    std::unique_ptr<SharedSegment> segment;
    int handles = 0;  // NamedMutex objects of this mapping; under Mapped().lock
    std::mutex holdsLock;
    // The holding thread and its count: one at a time, the mutex being one.
    // Kept in a vector, whose room stays, so that taking and releasing the
    // mutex allocates nothing.
    std::vector<std::pair<std::thread::id, uint32_t>> holds;
    std::shared_ptr<NamedMutexMapping> held;

    pthread_mutex_t* mutex() const { return static_cast<pthread_mutex_t*>(segment->Data()); }

    // A mutex taken over from a dead owner starts with one hold; the dead
    // owner's count, when it was a thread of ours, goes.
    void NoteObtained(bool fromDeadOwner, const std::shared_ptr<NamedMutexMapping>& self) {
        std::lock_guard lock(holdsLock);
        if (fromDeadOwner) holds.clear();
        auto mine = HoldsOf(std::this_thread::get_id());
        if (mine == holds.end()) {
            holds.emplace_back(std::this_thread::get_id(), 1);
        } else {
            ++mine->second;
        }
        held = self;
    }
    // Releases `count` holds of the calling thread (all of them when
    // `count` is 0); false when it holds none. What it returns keeps the
    // mapping alive until the caller lets it go, outside every lock.
    bool Release(uint32_t count, std::shared_ptr<NamedMutexMapping>& keep) {
        std::lock_guard lock(holdsLock);
        auto mine = HoldsOf(std::this_thread::get_id());
        if (mine == holds.end()) return false;
        if (count == 0 || count > mine->second) count = mine->second;
        bool unlocked = true;
        for (uint32_t n = 0; n < count; ++n) unlocked = pthread_mutex_unlock(mutex()) == 0;
        if ((mine->second -= count) == 0) {
            *mine = holds.back();
            holds.pop_back();
        }
        if (holds.empty()) keep = std::move(held);
        return unlocked;
    }

private:
    std::vector<std::pair<std::thread::id, uint32_t>>::iterator HoldsOf(std::thread::id thread) {
        return std::find_if(holds.begin(), holds.end(),
                            [thread](const auto& hold) { return hold.first == thread; });
    }
};

namespace {

// How long one system wait lasts before the suite's clock is asked again
// whether the time-out has passed.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

bool InitialiseMutex(void* data) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return false;
    bool ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutex_init(static_cast<pthread_mutex_t*>(data), &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return ok;
}

// What a system lock call came to: obtained (also from a dead owner, whose
// mutex is taken over), failed, or nothing yet.
struct Attempt {
    std::optional<WaitResult> result;
    bool fromDeadOwner = false;
};

Attempt Outcome(pthread_mutex_t* mutex, int rc) {
    if (rc == 0) return {WaitResult::Obtained};
    if (rc == EOWNERDEAD) {
        if (pthread_mutex_consistent(mutex) == 0) return {WaitResult::Obtained, true};
        return {WaitResult::Failed};
    }
    if (rc == EBUSY || rc == ETIMEDOUT) return {};
    return {WaitResult::Failed};
}

// Locks before `until` on the monotonic clock. ThreadSanitizer does not
// intercept pthread_mutex_clocklock: it is told of the lock as of a timed
// one, so that it sees the lock that a later unlock ends.
int LockBefore(pthread_mutex_t* mutex, const timespec& until) {
#ifdef TOLK_THREAD_SANITIZER
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
    const int rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
    const bool locked = rc == 0 || rc == EOWNERDEAD;
    __tsan_mutex_post_lock(mutex,
                           __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    return rc;
#else
    return pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
#endif
}

// A free mutex is taken without a look at the clock; the time-out counts
// from the first try that found it taken.
Attempt Acquire(pthread_mutex_t* mutex, uint32_t timeoutMs) {
    Attempt attempt = Outcome(mutex, pthread_mutex_trylock(mutex));
    if (attempt.result) return attempt;
    const Clock::TimePoint deadline = DeadlineAfter(timeoutMs);
    OutsideWait outside(deadline);
    while (!attempt.result) {
        const auto remaining = deadline - GetClock().Now();
        if (remaining <= Clock::Duration::zero()) return {WaitResult::TimedOut};
        timespec until = MonotonicAfter(std::min<Clock::Duration>(remaining, kWaitSlice));
        attempt = Outcome(mutex, LockBefore(mutex, until));
    }
    return attempt;
}

// Every mapping this process holds, by system name. It is never destroyed:
// a mapping that a thread ended holding stays reachable (and mapped) until
// the process ends, and handles may still be dropped while statics end.
struct Mappings {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<NamedMutexMapping>> byName;
};

Mappings& Mapped() {
    static auto* mappings = new Mappings;
    return *mappings;
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::Open(const std::string& name,
                                             const SecurityAttributes& attributes) {
    if (name.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string key = SystemObjectName("mutex", name);
    Mappings& mappings = Mapped();
    std::lock_guard lock(mappings.lock);
    if (auto found = mappings.byName.find(key); found != mappings.byName.end()) {
        if (auto mapped = found->second.lock()) {
            ++mapped->handles;
            return std::unique_ptr<NamedMutex>(new NamedMutex(name, mapped));
        }
    }
    auto segment =
        SharedSegment::Open("mutex", name, sizeof(pthread_mutex_t), attributes, InitialiseMutex);
    if (!segment) return nullptr;
    std::shared_ptr<NamedMutexMapping> mapped(
        new NamedMutexMapping{std::move(segment)}, [key](NamedMutexMapping* gone) {
            {
                Mappings& forget = Mapped();
                std::lock_guard forgetting(forget.lock);
                auto found = forget.byName.find(key);
                if (found != forget.byName.end() && found->second.expired()) {
                    forget.byName.erase(found);
                }
            }
            delete gone;
        });
    mappings.byName[key] = mapped;
    mapped->handles = 1;
    return std::unique_ptr<NamedMutex>(new NamedMutex(name, mapped));
}

NamedMutex::NamedMutex(std::string name, std::shared_ptr<NamedMutexMapping> mapped)
    : m_name(std::move(name)), m_mapped(std::move(mapped)) {}

NamedMutex::~NamedMutex() {
    std::shared_ptr<NamedMutexMapping> keep;  // let go after the lock: it may unmap
    std::lock_guard lock(Mapped().lock);
    if (--m_mapped->handles == 0) m_mapped->Release(0, keep);
}

void NamedMutex::LetGo() {
    m_mapped->segment->LetGo();
}

WaitResult NamedMutex::Wait(uint32_t timeoutMs) {
    Attempt attempt = Acquire(m_mapped->mutex(), timeoutMs);
    if (attempt.result == WaitResult::Obtained) {
        m_mapped->NoteObtained(attempt.fromDeadOwner, m_mapped);
    }
    return *attempt.result;
}

bool NamedMutex::Release() {
    std::shared_ptr<NamedMutexMapping> keep;
    return m_mapped->Release(1, keep);
}

}  // namespace tolk
