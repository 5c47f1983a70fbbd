#include "Platform/ipc/NamedMutex.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include "Platform/ipc/SharedSegment.h"

namespace tolk {

// One mapping per mutex and process, shared by every handle to it: the
// system tracks robust mutexes by address, so a thread must always reach a
// mutex through the same mapping.
struct NamedMutexMapping {
    std::unique_ptr<SharedSegment> segment;
    pthread_mutex_t* mutex() const { return static_cast<pthread_mutex_t*>(segment->Data()); }
    ~NamedMutexMapping() {
        while (pthread_mutex_unlock(mutex()) == 0) {
        }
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

timespec MonotonicAfter(std::chrono::nanoseconds wait) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto total = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) + wait;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(total);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>((total - seconds).count())};
}

// The outcome of a system lock call; a dead owner's mutex is taken over.
std::optional<WaitResult> Outcome(pthread_mutex_t* mutex, int rc) {
    if (rc == 0) return WaitResult::Obtained;
    if (rc == EOWNERDEAD) {
        return pthread_mutex_consistent(mutex) == 0 ? WaitResult::Obtained : WaitResult::Failed;
    }
    if (rc == EBUSY || rc == ETIMEDOUT) return std::nullopt;
    return WaitResult::Failed;
}

// Every mapping this process holds, by system name.
std::mutex g_mappedLock;
std::map<std::string, std::weak_ptr<NamedMutexMapping>> g_mapped;

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::Open(const std::string& name,
                                             const SecurityAttributes& attributes) {
    if (name.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string key = SystemObjectName("mutex", name);
    std::lock_guard lock(g_mappedLock);
    if (auto found = g_mapped.find(key); found != g_mapped.end()) {
        if (auto mapped = found->second.lock()) {
            return std::unique_ptr<NamedMutex>(new NamedMutex(name, mapped));
        }
    }
    auto segment =
        SharedSegment::Open("mutex", name, sizeof(pthread_mutex_t), attributes, InitialiseMutex);
    if (!segment) return nullptr;
    std::shared_ptr<NamedMutexMapping> mapped(
        new NamedMutexMapping{std::move(segment)}, [key](NamedMutexMapping* gone) {
            {
                std::lock_guard forget(g_mappedLock);
                auto found = g_mapped.find(key);
                if (found != g_mapped.end() && found->second.expired()) g_mapped.erase(found);
            }
            delete gone;
        });
    g_mapped[key] = mapped;
    return std::unique_ptr<NamedMutex>(new NamedMutex(name, mapped));
}

NamedMutex::NamedMutex(std::string name, std::shared_ptr<NamedMutexMapping> mapped)
    : m_name(std::move(name)), m_mapped(std::move(mapped)) {}

NamedMutex::~NamedMutex() = default;

WaitResult NamedMutex::Wait(uint32_t timeoutMs) {
    pthread_mutex_t* mutex = m_mapped->mutex();
    const Clock::TimePoint deadline = DeadlineAfter(timeoutMs);
    if (auto result = Outcome(mutex, pthread_mutex_trylock(mutex))) return *result;
    for (;;) {
        const auto remaining = deadline - GetClock().Now();
        if (remaining <= Clock::Duration::zero()) return WaitResult::TimedOut;
        timespec until = MonotonicAfter(std::min<Clock::Duration>(remaining, kWaitSlice));
        if (auto result = Outcome(mutex, pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until))) {
            return *result;
        }
    }
}

bool NamedMutex::Release() {
    return pthread_mutex_unlock(m_mapped->mutex()) == 0;
}

}  // namespace tolk
