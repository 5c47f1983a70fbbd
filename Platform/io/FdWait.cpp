#include "Platform/io/FdWait.h"

#include <algorithm>
#include <cerrno>

namespace tolk {

namespace {
// Longest real-time poll between two looks at the clock.
constexpr auto kSlice = std::chrono::milliseconds(10);
// Longest single poll on the real clock (well within poll's int).
constexpr auto kLongestPoll = std::chrono::milliseconds(std::chrono::hours(1));
}  // namespace

bool PauseBefore(Clock::TimePoint deadline) {
    const auto left = deadline - GetClock().Now();
    if (left <= Clock::Duration::zero()) return false;
    const auto slice = std::min<std::chrono::milliseconds>(
        kSlice, std::chrono::ceil<std::chrono::milliseconds>(left));
    ::poll(nullptr, 0, static_cast<int>(slice.count()));
    return true;
}

WaitResult WaitForFd(int fd, short events, Clock::TimePoint deadline) {
    pollfd entry{fd, events, 0};
    return WaitForFds(std::span(&entry, 1), deadline);
}

WaitResult WaitForFds(std::span<pollfd> fds, Clock::TimePoint deadline) {
    OutsideWait outside(deadline);
    // The real clock needs no looks between polls: one poll lasts the wait.
    const bool real = ClockIsReal();
    for (;;) {
        auto left = deadline - GetClock().Now();
        bool last = left <= Clock::Duration::zero();
        auto slice = last ? std::chrono::milliseconds(0)
                          : std::min<std::chrono::milliseconds>(
                                real ? kLongestPoll : kSlice,
                                std::chrono::ceil<std::chrono::milliseconds>(left));
        for (pollfd& entry : fds) entry.revents = 0;
        int n = ::poll(fds.data(), fds.size(), static_cast<int>(slice.count()));
        if (n > 0) return WaitResult::Obtained;
        if (n < 0 && errno != EINTR) return WaitResult::Failed;
        if (last) return WaitResult::TimedOut;
    }
}

}  // namespace tolk
