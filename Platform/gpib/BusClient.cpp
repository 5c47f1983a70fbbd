#include "Platform/gpib/BusClient.h"

#include <poll.h>
#include <sys/socket.h>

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
// it calls another bus, or when the bus closed the connection. The socket
// does not block: each wait is a poll bounded by the clock.
struct KeptConnection {
    std::string path;
    UniqueFd fd;
};
thread_local KeptConnection t_connection;

// How one exchange on a connection ended.
enum class Exchanged { Answered, Closed, Failed };

// Reads one reply frame; a reply that arrived whole is taken with one read.
// Each read waits first in a poll for bytes to read: a read that blocked
// would also be woken when the bus takes the request (the kernel wakes a
// socket's sleepers when the bytes it sent are consumed), for nothing. Closed
// when the bus closed the connection before sending any of it; Failed when
// it sent more than the one frame that answers the request, or none within
// its patience.
Exchanged ReceiveFrame(int fd, std::string& body, Clock::TimePoint deadline) {
    std::string frame;
    size_t wanted = 4;
    char chunk[4096];
    while (frame.size() < wanted) {
        if (WaitForFd(fd, POLLIN, deadline) != WaitResult::Obtained) return Exchanged::Failed;
        ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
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
            if (!kept.fd) return std::nullopt;
        }
        std::string body;
        const Exchanged outcome = Exchange(kept.fd.Get(), frame, body, deadline);
        if (outcome == Exchanged::Answered) return DecodeReply(body);
        kept.fd.Reset();
        if (outcome == Exchanged::Failed || !reused) return std::nullopt;
    }
}

}  // namespace tolk::gpibwire
