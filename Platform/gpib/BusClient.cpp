#include "Platform/gpib/BusClient.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "Platform/io/FdWait.h"
#include "Platform/io/UnixSocket.h"

namespace tolk::gpibwire {

namespace {

// How long a client waits for the bus itself (to be let in, to take the
// request and to answer); the bus answers at once, so this only ends a wait
// on a bus that hangs.
constexpr auto kBusPatience = std::chrono::seconds(30);

// The connection of this thread to the bus, kept from call to call: the bus
// serves any number of requests on one connection, and connecting anew for
// each transfer cost more than the transfer. A thread connects again when
// it calls another bus, or when the bus closed the connection.
//
// On the real clock the socket blocks, bounded by the bus's patience, so an
// exchange is one send and one receive; on a virtual clock it does not, and
// each wait looks at the clock as it goes.
struct KeptConnection {
    std::string path;
    UniqueFd fd;
    bool blocking = false;
    // The bound of a blocking send or receive, as last set on the socket.
    Clock::Duration bound{};

    // Matches the socket's mode to the clock now installed, and a blocking
    // socket's bound to what is left until `deadline` (set again only when
    // it is off by more than a second); false when the socket refuses.
    bool MatchClock(Clock::TimePoint deadline) {
        const bool real = ClockIsReal();
        if (real != blocking) {
            const int flags = ::fcntl(fd.Get(), F_GETFL);
            if (flags < 0 ||
                ::fcntl(fd.Get(), F_SETFL, real ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) != 0)
                return false;
            blocking = real;
        }
        if (!blocking) return true;
        const auto left = std::max(deadline - GetClock().Now(), Clock::Duration(1));
        if (std::chrono::abs(left - bound) <= std::chrono::seconds(1)) return true;
        const auto micros = std::chrono::ceil<std::chrono::microseconds>(left).count();
        const timeval time{static_cast<time_t>(micros / 1000000),
                           static_cast<suseconds_t>(micros % 1000000)};
        if (::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &time, sizeof(time)) != 0 ||
            ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &time, sizeof(time)) != 0)
            return false;
        bound = left;
        return true;
    }
};
thread_local KeptConnection t_connection;

// How one exchange on a connection ended.
enum class Exchanged { Answered, Closed, Failed };

// Reads one reply frame; a reply that arrived whole is taken with one read.
// Waits on the clock only when the socket has nothing yet and does not block
// (or stopped blocking when the bus's patience ran out). Closed when the bus
// closed the connection before sending any of it; Failed when it sent more
// than the one frame that answers the request.
Exchanged ReceiveFrame(int fd, std::string& body, Clock::TimePoint deadline) {
    std::string frame;
    size_t wanted = 4;
    char chunk[4096];
    while (frame.size() < wanted) {
        ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitForFd(fd, POLLIN, deadline) != WaitResult::Obtained) return Exchanged::Failed;
            continue;
        }
        if (n <= 0) return frame.empty() ? Exchanged::Closed : Exchanged::Failed;
        frame.append(chunk, static_cast<size_t>(n));
        if (wanted == 4 && frame.size() >= 4) {
            const uint32_t length = FrameLength(frame.data());
            if (length > kMaxBody) return Exchanged::Failed;
            wanted = 4 + length;
        }
    }
    if (frame.size() != wanted) return Exchanged::Failed;
    body = frame.substr(4);
    return Exchanged::Answered;
}

Exchanged Exchange(int fd, const std::string& frame, std::string& body, Clock::TimePoint deadline) {
    if (!SendAll(fd, frame, deadline)) return Exchanged::Closed;
    return ReceiveFrame(fd, body, deadline);
}

}  // namespace

std::string BusSocketPath() {
    const char* path = std::getenv("TOLK_GPIB_BUS");
    return path ? path : "";
}

std::optional<Reply> CallBus(const std::string& path, const Request& request) {
    const auto deadline = GetClock().Now() + kBusPatience;
    const std::string frame = Frame(EncodeRequest(request));
    KeptConnection& kept = t_connection;
    if (kept.path != path) kept.fd.Reset();
    // A kept connection that the bus closed while it was idle (the bus
    // drops idle clients when it runs short of descriptors, and a bus that
    // ended leaves it closed) has not taken the request: it goes again once,
    // on a new connection.
    for (bool reused = static_cast<bool>(kept.fd);; reused = false) {
        if (!kept.fd) {
            kept.fd = ConnectUnix(path, deadline);
            kept.path = path;
            kept.blocking = false;
            kept.bound = Clock::Duration::zero();
            if (!kept.fd) return std::nullopt;
        }
        if (!kept.MatchClock(deadline)) {
            kept.fd.Reset();
            return std::nullopt;
        }
        std::string body;
        const Exchanged outcome = Exchange(kept.fd.Get(), frame, body, deadline);
        if (outcome == Exchanged::Answered) return DecodeReply(body);
        kept.fd.Reset();
        if (outcome == Exchanged::Failed || !reused) return std::nullopt;
    }
}

}  // namespace tolk::gpibwire
