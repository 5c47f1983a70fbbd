/*
 * Runs a body on a std::thread and shares its progress with the owner through a common State.
 * Start returns once the new thread has published its id; that thread then waits to be resumed or
 * cancelled, applies the stored priority, runs the body and records its exit code. Join waits for
 * the finished flag first, which gives the untimed std::thread join a time-out. The destructor
 * cancels a body that was never resumed, then joins or detaches.
 */
#include "Platform/thread/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace tolk {

// The running thread holds its own reference, so this outlives a Thread object that detached it.
// Once the thread exists, `lock` guards the fields.
struct Thread::State {
    std::mutex lock;
    std::condition_variable changed;
    uint32_t tid = 0;
    bool resumed = false;
    bool cancelled = false;
    bool finished = false;
    uint32_t exitCode = 0;
    ThreadPriority priority = ThreadPriority::Normal;
};

namespace {

// Nice values run against priority: 19 gives way the most, -20 the least.
int NiceValue(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::Idle:
            return 19;
        case ThreadPriority::Lowest:
            return 10;
        case ThreadPriority::BelowNormal:
            return 5;
        case ThreadPriority::Normal:
            return 0;
        case ThreadPriority::AboveNormal:
            return -5;
        case ThreadPriority::Highest:
            return -10;
        case ThreadPriority::TimeCritical:
            return -20;
    }
    return 0;
}

bool ApplyPriority(uint32_t tid, ThreadPriority priority) {
    // On Linux, PRIO_PROCESS with a thread id changes that thread alone, not the whole process.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceValue(priority)) == 0;
}

// The calling thread's id once asked (0: not yet): the message queues ask
// for it at every look.
thread_local uint32_t t_threadId = 0;
// A forked child's one thread has an id of its own but the copy of the
// forking thread's.
const int g_forgetIdInChild = pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });

}  // namespace

uint32_t CurrentThreadId() {
    if (t_threadId == 0) t_threadId = static_cast<uint32_t>(gettid());
    return t_threadId;
}

Thread::Thread() : m_state(std::make_shared<State>()) {}

Thread::~Thread() {
    if (!m_thread.joinable()) return;
    bool finishedOrCancelled;
    {
        std::lock_guard lock(m_state->lock);
        if (!m_state->resumed) m_state->cancelled = true;
        finishedOrCancelled = m_state->finished || m_state->cancelled;
    }
    m_state->changed.notify_all();
    // This join is brief, because the body has returned or will not run. A thread destroying its
    // own object must detach, since it cannot join itself.
    if (finishedOrCancelled && !IsCurrentThread()) {
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

bool Thread::Start(Body body, bool suspended) {
    if (m_thread.joinable()) return false;
    m_state->resumed = !suspended;
    auto state = m_state;
    try {
        m_thread = std::thread([state, work = std::move(body)] {
            std::unique_lock lock(state->lock);
            state->tid = CurrentThreadId();
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->resumed || state->cancelled; });
            if (state->cancelled) {
                state->finished = true;
                return;
            }
            // Read under the lock: a priority set before the resume is picked up here, and a later
            // SetPriority applies it directly.
            ApplyPriority(state->tid, state->priority);
            lock.unlock();
            uint32_t code = work();
            lock.lock();
            state->exitCode = code;
            state->finished = true;
            state->changed.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock lock(m_state->lock);
    // The id is published before the thread waits for Resume, so this also returns for a suspended
    // start.
    m_state->changed.wait(lock, [&] { return m_state->tid != 0; });
    return true;
}

void Thread::Resume() {
    {
        std::lock_guard lock(m_state->lock);
        m_state->resumed = true;
    }
    m_state->changed.notify_all();
}

WaitResult Thread::Join(uint32_t timeoutMs) {
    if (Id() == 0 || IsCurrentThread()) return WaitResult::Failed;
    {
        std::unique_lock lock(m_state->lock);
        auto finished = [this] { return m_state->finished; };
        if (!GetClock().WaitUntil(lock, m_state->changed, DeadlineAfter(timeoutMs), finished)) {
            return WaitResult::TimedOut;
        }
    }
    // Already joined by an earlier call if not joinable; the result is Obtained again.
    if (m_thread.joinable()) m_thread.join();
    return WaitResult::Obtained;
}

std::optional<uint32_t> Thread::ExitCode() const {
    std::lock_guard lock(m_state->lock);
    if (!m_state->finished || m_state->cancelled) return std::nullopt;
    return m_state->exitCode;
}

bool Thread::SetPriority(ThreadPriority priority) {
    std::lock_guard lock(m_state->lock);
    m_state->priority = priority;
    // The system may reuse the id of a finished thread, so the priority is then only stored.
    bool running = m_state->resumed && !m_state->finished && m_state->tid != 0;
    return running ? ApplyPriority(m_state->tid, priority) : true;
}

bool Thread::IsCurrentThread() const {
    std::lock_guard lock(m_state->lock);
    return m_state->tid != 0 && m_state->tid == CurrentThreadId();
}

uint32_t Thread::Id() const {
    std::lock_guard lock(m_state->lock);
    return m_state->tid;
}

}  // namespace tolk
