#include "Platform/thread/MessageQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/io/FdWait.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/process/ProcessState.h"
#include "Platform/thread/Thread.h"
#include "Platform/thread/Wait.h"

namespace tolk {

namespace {

struct Watch {
    int fd;
    std::function<void()> readable;
    std::function<void()> writable;  // empty while room to write is not awaited
};

struct Queue {
    std::mutex lock;
    std::condition_variable posted;
    std::deque<ThreadMessage> messages;
    std::vector<Watch> watches;
    // Ends the owner's poll of its watched descriptors; made with the first
    // watch.
    UniqueFd wake;
    bool polling = false;  // the owner polls its descriptors

    // Tells the owner that messages or watches changed; call with `lock` held.
    void Notify() {
        posted.notify_all();
        if (!polling || !wake) return;
        const uint64_t one = 1;
        if (::write(wake.Get(), &one, sizeof one) < 0) {
            // The counter is full, so the owner wakes anyway.
        }
    }
};

// The queues of the process's threads.
class Queues {
public:
    std::shared_ptr<Queue> Of(uint32_t threadId) {
        std::lock_guard hold(m_lock);
        std::shared_ptr<Queue>& queue = m_queues[threadId];
        if (!queue) queue = std::make_shared<Queue>();
        return queue;
    }

    // Forgets every queue with what it still holds.
    void Clear() {
        std::map<uint32_t, std::shared_ptr<Queue>> dropped;  // destroyed outside the lock
        std::lock_guard hold(m_lock);
        dropped.swap(m_queues);
    }

private:
    std::mutex m_lock;
    std::map<uint32_t, std::shared_ptr<Queue>> m_queues;
};

Queues& AllQueues() {
    static auto* queues = new Queues;  // threads may post while the process ends
    return *queues;
}

const ProcessStateReset g_forgetQueues([] { AllQueues().Clear(); });

void Post(uint32_t threadId, ThreadMessage message) {
    std::shared_ptr<Queue> queue = AllQueues().Of(threadId);
    std::lock_guard hold(queue->lock);
    queue->messages.push_back(std::move(message));
    queue->Notify();
}

// Longest poll while the queue has no wake descriptor: a message posted
// meanwhile waits at most that long.
constexpr auto kUnwakeablePoll = std::chrono::milliseconds(10);

// Runs the handler `which` of the watch of `fd`, if it is still watched and
// has one, with the queue's lock (held in `hold`) released meanwhile.
void RunHandler(Queue& queue, std::unique_lock<std::mutex>& hold, int fd,
                std::function<void()> Watch::*which) {
    auto watch = std::find_if(queue.watches.begin(), queue.watches.end(),
                              [&](const Watch& w) { return w.fd == fd; });
    if (watch == queue.watches.end() || !((*watch).*which)) return;  // unwatched meanwhile
    // A copy: the handler may end its own watch.
    std::function<void()> handler = (*watch).*which;
    hold.unlock();
    handler();
    hold.lock();
}

// The owner's wait while it watches descriptors (`hold` holds the queue's
// lock): polls them with the wake descriptor until `deadline`, running the
// handler of each that became readable, until a message is there.
bool WaitWatching(Queue& queue, std::unique_lock<std::mutex>& hold, Clock::TimePoint deadline) {
    for (;;) {
        if (!queue.messages.empty()) return true;
        if (queue.watches.empty()) {
            return GetClock().WaitUntil(hold, queue.posted, deadline, [&] {
                return !queue.messages.empty() || !queue.watches.empty();
            }) && WaitWatching(queue, hold, deadline);
        }
        std::vector<pollfd> fds{{queue.wake.Get(), POLLIN, 0}};
        for (const Watch& watch : queue.watches) {
            const short events = watch.writable ? POLLIN | POLLOUT : POLLIN;
            fds.push_back({watch.fd, events, 0});
        }
        const Clock::TimePoint until =
            queue.wake ? deadline : std::min(deadline, GetClock().Now() + kUnwakeablePoll);
        queue.polling = true;
        hold.unlock();
        const WaitResult waited = WaitForFds(fds, until);
        hold.lock();
        queue.polling = false;
        if (waited == WaitResult::Failed) return !queue.messages.empty();
        if (fds[0].revents != 0) {
            uint64_t count = 0;
            if (::read(queue.wake.Get(), &count, sizeof count) < 0) {
                // Already drained.
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents & POLLOUT) RunHandler(queue, hold, fds[i].fd, &Watch::writable);
            if (fds[i].revents & ~POLLOUT) RunHandler(queue, hold, fds[i].fd, &Watch::readable);
        }
        if (!queue.messages.empty()) return true;
        if (waited == WaitResult::TimedOut && GetClock().Now() >= deadline) return false;
    }
}

}  // namespace

void PostThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam, int64_t lParam) {
    Post(threadId, ThreadMessage{message, wParam, lParam, {}});
}

void PostThreadWork(uint32_t threadId, std::function<void()> work) {
    Post(threadId, ThreadMessage{WM_TOLK_WORK, 0, 0, std::move(work)});
}

bool PeekMessage(ThreadMessage& message) {
    std::shared_ptr<Queue> queue = AllQueues().Of(CurrentThreadId());
    std::lock_guard hold(queue->lock);
    if (queue->messages.empty()) return false;
    message = std::move(queue->messages.front());
    queue->messages.pop_front();
    return true;
}

bool WaitMessage(Clock::Duration timeout) {
    std::shared_ptr<Queue> queue = AllQueues().Of(CurrentThreadId());
    std::unique_lock hold(queue->lock);
    return WaitWatching(*queue, hold, GetClock().Now() + timeout);
}

bool WaitMessage() {
    std::shared_ptr<Queue> queue = AllQueues().Of(CurrentThreadId());
    std::unique_lock hold(queue->lock);
    while (!WaitWatching(*queue, hold, DeadlineAfter(kInfinite))) {
    }
    return true;
}

void WatchThreadFd(uint32_t threadId, int fd, std::function<void()> readable) {
    std::shared_ptr<Queue> queue = AllQueues().Of(threadId);
    std::lock_guard hold(queue->lock);
    if (!queue->wake) queue->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    std::erase_if(queue->watches, [&](const Watch& watch) { return watch.fd == fd; });
    queue->watches.push_back({fd, std::move(readable)});
    queue->Notify();
}

void WatchThreadFdWritable(uint32_t threadId, int fd, std::function<void()> writable) {
    std::shared_ptr<Queue> queue = AllQueues().Of(threadId);
    std::lock_guard hold(queue->lock);
    auto watch = std::find_if(queue->watches.begin(), queue->watches.end(),
                              [&](const Watch& w) { return w.fd == fd; });
    if (watch == queue->watches.end()) return;
    // The replaced handler goes after the lock: it may own much.
    std::swap(watch->writable, writable);
    queue->Notify();
}

void UnwatchThreadFd(uint32_t threadId, int fd) {
    std::shared_ptr<Queue> queue = AllQueues().Of(threadId);
    Watch ended{};  // destroyed outside the lock: its handlers may own much
    std::lock_guard hold(queue->lock);
    auto watch = std::find_if(queue->watches.begin(), queue->watches.end(),
                              [&](const Watch& w) { return w.fd == fd; });
    if (watch == queue->watches.end()) return;
    ended = std::move(*watch);
    queue->watches.erase(watch);
}

void DispatchMessage(const ThreadMessage& message) {
    if (message.work) message.work();
}

void RunMessageLoop() {
    for (;;) {
        ThreadMessage message;
        if (!PeekMessage(message)) {
            WaitMessage(std::chrono::milliseconds(100));
            continue;
        }
        if (message.message == WM_QUIT) return;
        DispatchMessage(message);
    }
}

}  // namespace tolk
