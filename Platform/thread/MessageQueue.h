// The message queue of a thread: what other threads post for it to run,
// taken one at a time by the thread itself. A server program's main thread
// takes the calls of its clients from it (the local-server layer posts each
// call as a message whose dispatch runs it) and ends its loop on the quit
// message that another thread posts.
//
// A queue is made for a thread the first time a message is posted to it or
// it looks at its queue, and lives for the process. Posting never blocks;
// the owner waits for messages on the suite's clock.
#pragma once

#include <cstdint>
#include <functional>

#include "Platform/clock/Clock.h"

namespace tolk {

// Message numbers that mean something to the queue's users.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_QUIT = 0x0012;
// A message whose dispatch runs its work (the message number of PostThreadWork).
inline constexpr uint32_t WM_TOLK_WORK = 0x8001;

struct ThreadMessage {
    uint32_t message = WM_NULL;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::function<void()> work;  // run by DispatchMessage; empty for plain messages
};

// Puts a plain message at the end of the queue of the thread `threadId`
// (tolk::CurrentThreadId of that thread).
void PostThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam = 0,
                       int64_t lParam = 0);
// Puts a message that runs `work` when dispatched.
void PostThreadWork(uint32_t threadId, std::function<void()> work);
// Takes the oldest message of the calling thread's queue into `message`;
// false, leaving it untouched, when the queue is empty.
bool PeekMessage(ThreadMessage& message);
// Waits until the calling thread's queue holds a message or `timeout` on
// the suite's clock has passed; whether one is there.
bool WaitMessage(Clock::Duration timeout);
// Runs the message's work, if any.
void DispatchMessage(const ThreadMessage& message);
// Takes and dispatches the calling thread's messages until the quit message
// comes: a server program's main loop.
void RunMessageLoop();

}  // namespace tolk
