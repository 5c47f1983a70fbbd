/*
 * Turns a relative wait into an absolute CLOCK_MONOTONIC time.
 */
#include "Platform/clock/Monotonic.h"

namespace tolk {

timespec MonotonicAfter(std::chrono::nanoseconds wait) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto total = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) + wait;
    // Carries whole seconds over so that tv_nsec stays below one second: 0.9 s plus 200 ms gives 1
    // s and 100000000 ns.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(total);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>((total - seconds).count())};
}

}  // namespace tolk
