// The message queue of a thread: what other threads post for it to run,
// taken one at a time by the thread itself. A server program's main thread
// takes the calls of its clients from it (the local-server layer posts each
// call as a message whose dispatch runs it) and ends its loop on the quit
// message that another thread posts.
//
// A queue is made for a thread the first time a message is posted to it or
// it looks at its queue, and lives for the process. Posting never blocks;
// the owner waits for messages on the suite's clock.
//
// A thread may also watch descriptors (a server program's main thread
// watches its clients' connections): while it waits for messages, a watched
// descriptor that becomes readable runs its handler on the thread itself,
// which posts what it read as messages. So what a client sends reaches the
// thread that runs it without passing through another thread. A watched
// descriptor may also be watched for room to write (a server's replies that
// wait for a client to read).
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
// the suite's clock has passed, running the handlers of its watched
// descriptors that become readable meanwhile; whether a message is there.
bool WaitMessage(Clock::Duration timeout);
// As above, without a time-out: returns once a message is there.
bool WaitMessage();
// Has the thread `threadId` watch `fd` while it waits for messages: when the
// descriptor is readable (or hung up), `readable` runs on that thread within
// its wait. A descriptor is watched once; the watch lasts until
// UnwatchThreadFd, which the handler itself may call.
void WatchThreadFd(uint32_t threadId, int fd, std::function<void()> readable);
// Has the watching thread `threadId` also run `writable` whenever the
// watched `fd` can take bytes; an empty function ends that. Nothing when
// `fd` is not watched. The watch's end ends this too.
void WatchThreadFdWritable(uint32_t threadId, int fd, std::function<void()> writable);
// Ends the watch of `fd` by the thread `threadId`.
void UnwatchThreadFd(uint32_t threadId, int fd);
// Runs the message's work, if any.
void DispatchMessage(const ThreadMessage& message);
// Takes and dispatches the calling thread's messages until the quit message
// comes: a server program's main loop.
void RunMessageLoop();

}  // namespace tolk
