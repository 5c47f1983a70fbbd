// Outcomes and time-outs shared by every wait of the platform layer: named and
// unnamed mutexes, events and thread joins.
#pragma once

#include <cstdint>

#include "Platform/clock/Clock.h"

namespace tolk {

enum class WaitResult {
    Obtained,  // the object was obtained (also when its previous owner died)
    TimedOut,  // the time-out passed first
    Failed,    // the object is broken or was never made
};

// A time-out in milliseconds that never passes.
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// The deadline, on the suite's clock, of a wait of `timeoutMs` that starts
// now. kInfinite gives a deadline decades away, which no wait reaches.
inline Clock::TimePoint DeadlineAfter(uint32_t timeoutMs) {
    using namespace std::chrono;
    Clock::Duration wait = timeoutMs == kInfinite ? Clock::Duration(hours(24 * 365 * 50))
                                                  : Clock::Duration(milliseconds(timeoutMs));
    return GetClock().Now() + wait;
}

}  // namespace tolk
