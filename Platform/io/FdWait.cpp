#include "Platform/io/FdWait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace tolk {

namespace {
// Longest real-time poll between two looks at the clock.
constexpr auto kSlice = std::chrono::milliseconds(10);
}  // namespace

FdWaitResult WaitForFd(int fd, short events, std::optional<Clock::TimePoint> deadline) {
    for (;;) {
        auto slice = std::chrono::duration_cast<std::chrono::milliseconds>(kSlice);
        bool last = false;
        if (deadline) {
            auto left = *deadline - GetClock().Now();
            if (left <= Clock::Duration::zero()) {
                last = true;
                slice = std::chrono::milliseconds(0);
            } else {
                slice = std::min(slice, std::chrono::ceil<std::chrono::milliseconds>(left));
            }
        }
        pollfd entry{fd, events, 0};
        int n = ::poll(&entry, 1, static_cast<int>(slice.count()));
        if (n > 0) return FdWaitResult::Ready;
        if (n < 0 && errno != EINTR) return FdWaitResult::Failed;
        if (last) return FdWaitResult::TimedOut;
    }
}

}  // namespace tolk
