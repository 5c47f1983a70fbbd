#include "Platform/thread/MessageQueue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/process/ProcessState.h"
#include "Platform/thread/Thread.h"

namespace tolk {

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable posted;
    std::deque<ThreadMessage> messages;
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
    queue->posted.notify_all();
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
    return GetClock().WaitFor(hold, queue->posted, timeout,
                              [&] { return !queue->messages.empty(); });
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
