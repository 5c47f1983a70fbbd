// Waiting for a descriptor on the suite's clock.
#pragma once

#include "Platform/thread/Wait.h"

namespace tolk {

// Waits until `fd` reports one of the poll `events` (or a hang-up or error,
// which the caller's next read or write reports): Obtained; or until
// `deadline` on tolk::GetClock() has passed: TimedOut (DeadlineAfter(
// kInfinite) waits as long as it takes). The clock is looked at between short
// real-time polls, so a virtual clock that a test advances ends the wait too.
WaitResult WaitForFd(int fd, short events, Clock::TimePoint deadline);

}  // namespace tolk
