// The system's monotonic time, for the system's own timed waits on real time
// (a process-shared condition, a robust mutex), never for the suite's time.
#pragma once

#include <time.h>

#include <chrono>

namespace tolk {

// The monotonic time `wait` from now.
timespec MonotonicAfter(std::chrono::nanoseconds wait);

}  // namespace tolk
