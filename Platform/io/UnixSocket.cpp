/*
 * Opens, identifies and writes to Unix-domain stream sockets. ConnectUnix and ListenUnix both turn
 * the path into an address through UnixAddress before they create a socket, and return an empty
 * UniqueFd on failure. PeerIsSameUser builds on PeerCredentials, and SendAll writes to a
 * descriptor that stays the caller's. An optional deadline makes connecting and sending use
 * non-blocking calls that are retried until it passes.
 */
#include "Platform/io/UnixSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/io/FdWait.h"

namespace tolk {

std::optional<sockaddr_un> UnixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that exactly fills sun_path is refused too, so the zeroed struct keeps a terminating
    // zero: with 108 bytes, 107 characters fit.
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

UniqueFd ListenUnix(const std::string& path, int backlog, std::string* why) {
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return UniqueFd();
    };
    auto address = UnixAddress(path);
    if (!address) return fail("bad socket path: " + path);
    ::unlink(path.c_str());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The mode is narrowed before listen, because no peer can connect until then. The chain stops
    // at the first failing step, so errno still holds its reason.
    if (!fd || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&*address), sizeof(*address)) != 0 ||
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd.Get(), backlog) != 0) {
        return fail(path + ": " + std::strerror(errno));
    }
    return fd;
}

std::optional<ucred> PeerCredentials(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
    return peer;
}

bool PeerIsSameUser(int fd) {
    const std::optional<ucred> peer = PeerCredentials(fd);
    // Credentials that cannot be read count as another user.
    return peer && peer->uid == ::geteuid();
}

bool SendAll(int fd, std::string_view bytes, std::optional<Clock::TimePoint> deadline) {
    const int flags = MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only a part: of 10 bytes, 4 taken move sent to 4, and the next call
        // offers the other 6.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, flags);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && deadline &&
            WaitForFd(fd, POLLOUT, *deadline) == WaitResult::Obtained) {
            continue;
        }
        // On false, the peer may already have received the first part of the bytes.
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tolk
