#include "Platform/io/UnixSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/io/FdWait.h"

namespace tolk {

namespace {

// Longest real-time pause between two connection attempts to a listener
// whose queue is full; the suite's clock is asked in between.
constexpr auto kRetrySlice = std::chrono::milliseconds(10);

// Pauses a short real time, at most until `deadline` on the suite's clock;
// false once the deadline has passed.
bool PauseBefore(Clock::TimePoint deadline) {
    const auto left = deadline - GetClock().Now();
    if (left <= Clock::Duration::zero()) return false;
    const auto slice = std::min<std::chrono::milliseconds>(
        kRetrySlice, std::chrono::ceil<std::chrono::milliseconds>(left));
    ::poll(nullptr, 0, static_cast<int>(slice.count()));
    return true;
}

}  // namespace

std::optional<sockaddr_un> UnixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

UniqueFd ConnectUnix(const std::string& path, std::optional<Clock::TimePoint> deadline) {
    auto address = UnixAddress(path);
    if (!address) return {};
    const int flags = SOCK_STREAM | SOCK_CLOEXEC | (deadline ? SOCK_NONBLOCK : 0);
    UniqueFd fd(::socket(AF_UNIX, flags, 0));
    if (!fd) return {};
    // The retries below look at the clock; a virtual one moves to the deadline.
    std::optional<OutsideWait> waiting;
    if (deadline) waiting.emplace(*deadline);
    for (;;) {
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) ==
            0) {
            return fd;
        }
        if (errno == EINTR) continue;
        // A full queue: the peer is busy or hangs. Without a deadline this
        // cannot happen (a blocking connect waits), with one it is tried
        // again until the deadline.
        if (errno != EAGAIN || !deadline || !PauseBefore(*deadline)) return {};
    }
}

bool SendAll(int fd, std::string_view bytes, std::optional<Clock::TimePoint> deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && deadline &&
            WaitForFd(fd, POLLOUT, *deadline) == WaitResult::Obtained) {
            continue;
        }
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tolk
