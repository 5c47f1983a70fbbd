// A thread of the suite: started at once or suspended until Resume, joined
// with a time-out on the suite's clock, with the exit code of its body and a
// best-effort priority.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "Platform/thread/Wait.h"

namespace tolk {

enum class ThreadPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };

// The system id of the calling thread.
uint32_t CurrentThreadId();

class Thread {
public:
    // The thread's work; its result is the thread's exit code.
    using Body = std::function<uint32_t()>;

    Thread();
    // A thread never resumed ends without running its body; a running thread
    // is left to finish on its own.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `body` on a new thread, or (suspended) prepares it to run at
    // Resume. False when a thread was already started or none could be made.
    bool Start(Body body, bool suspended = false);
    void Resume();
    // Obtained once the body has returned; Failed when nothing was started or
    // when called from the thread itself.
    WaitResult Join(uint32_t timeoutMs);
    // The body's result once it has returned.
    std::optional<uint32_t> ExitCode() const;
    // Applies at once when running, else when the body starts. The system may
    // refuse a raise above normal to an unprivileged user; the result says
    // whether the priority is in force.
    bool SetPriority(ThreadPriority priority);
    bool IsCurrentThread() const;
    // The system id of the thread, 0 before Start.
    uint32_t Id() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace tolk
