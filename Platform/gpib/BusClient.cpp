#include "Platform/gpib/BusClient.h"

#include <poll.h>
#include <sys/socket.h>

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
struct KeptConnection {
    std::string path;
    UniqueFd fd;
};
thread_local KeptConnection t_connection;

// How one exchange on a connection ended.
enum class Exchanged { Answered, Closed, Failed };

// Reads one reply frame: waits only while nothing is there to read, so a
// reply that arrived whole is taken with one read. Closed when the bus
// closed the connection before sending any of it.
Exchanged ReceiveFrame(int fd, std::string& body, Clock::TimePoint deadline) {
    std::string frame;
    size_t wanted = 4;
    char chunk[4096];
    while (frame.size() < wanted) {
        ssize_t n = ::recv(fd, chunk, std::min(sizeof(chunk), wanted - frame.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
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
