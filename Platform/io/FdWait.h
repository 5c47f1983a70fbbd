// Waiting for a descriptor on the suite's clock.
#pragma once

#include <optional>

#include "Platform/clock/Clock.h"

namespace tolk {

enum class FdWaitResult { Ready, TimedOut, Failed };

// Waits until `fd` reports one of the poll `events` (or a hang-up or error,
// which the caller's next read or write reports), or until `deadline` on
// tolk::GetClock() has passed; without a deadline it waits as long as it
// takes. The clock is looked at between short real-time polls, so a virtual
// clock that a test advances ends the wait too.
FdWaitResult WaitForFd(int fd, short events, std::optional<Clock::TimePoint> deadline);

}  // namespace tolk
