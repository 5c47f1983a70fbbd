// Waiting for descriptors on the suite's clock.
#pragma once

#include <poll.h>

#include <span>

#include "Platform/thread/Wait.h"

namespace tolk {

// Waits until `fd` reports one of the poll `events` (or a hang-up or error,
// which the caller's next read or write reports): Obtained; or until
// `deadline` on tolk::GetClock() has passed: TimedOut (DeadlineAfter(
// kInfinite) waits as long as it takes). Unless the clock is the real one, it
// is looked at between short real-time polls, so a virtual clock that a test
// advances ends the wait too.
WaitResult WaitForFd(int fd, short events, Clock::TimePoint deadline);

// The same for several descriptors: Obtained once any of them reports, with
// the `revents` of each entry filled in.
WaitResult WaitForFds(std::span<pollfd> fds, Clock::TimePoint deadline);

// A short real-time pause (10 ms at most) for a caller that tries something
// outside the suite again and again until `deadline` on the suite's clock;
// false, at once, once the deadline has passed. The caller announces its
// wait with an OutsideWait, so that a virtual clock moves to the deadline.
bool PauseBefore(Clock::TimePoint deadline);

}  // namespace tolk
