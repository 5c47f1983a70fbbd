#include "Platform/gpib/BusClient.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>

#include "Platform/clock/Clock.h"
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
// it calls another bus, or when the bus closed the connection. Once
// connected, the socket blocks in its reads for a slice of real time at most
// (its receive time-out), so that each wait is bounded by the clock; its
// writes never block (SendAll with a deadline).
struct KeptConnection {
    std::string path;
    UniqueFd fd;
    // The last reply frame, its room kept for the next.
    std::string reply;
};
thread_local KeptConnection t_connection;

// How one exchange on a connection ended.
enum class Exchanged { Answered, Closed, Failed };

// How long a blocked read on a kept connection lasts before the clock is
// looked at again.
constexpr timeval kReadSlice{0, 10000};

// Lets the reads on a new connection block for a slice at a time.
bool BlockReadsBySlices(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kReadSlice, sizeof(kReadSlice)) == 0;
}

// Reads one reply frame into `frame`; a reply that arrived whole is taken
// with one read. The read itself waits for the reply: one call per reply,
// where a poll before each read made two. (The bus taking the request also
// wakes a blocked read, which finds nothing and sleeps again; the thread is
// only waiting then.) Closed when the bus closed the connection before
// sending any of it; Failed when it sent more than the one frame that
// answers the request, or none within its patience.
Exchanged ReceiveFrame(int fd, std::string& frame, Clock::TimePoint deadline) {
    // A virtual clock moves to the deadline while the bus keeps silent.
    const OutsideWait waiting(deadline);
    frame.clear();
    size_t wanted = 4;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            frame.append(chunk, static_cast<size_t>(n));
            if (wanted == 4 && frame.size() >= 4) {
                const uint32_t length = FrameLength(frame.data());
                if (length > kMaxBody) return Exchanged::Failed;
                wanted = 4 + length;
            }
            if (frame.size() >= wanted) break;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return frame.empty() ? Exchanged::Closed : Exchanged::Failed;
        }
        // Neither a silent bus nor one that trickles its reply is waited
        // for beyond the patience.
        if (GetClock().Now() >= deadline) return Exchanged::Failed;
    }
    return frame.size() == wanted ? Exchanged::Answered : Exchanged::Failed;
}

Exchanged Exchange(int fd, const std::string& request, std::string& reply,
                   Clock::TimePoint deadline) {
    if (!SendAll(fd, request, deadline)) return Exchanged::Closed;
    return ReceiveFrame(fd, reply, deadline);
}

}  // namespace

std::string_view BusSocketPath() {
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
            if (!kept.fd || !BlockReadsBySlices(kept.fd.Get())) {
                kept.fd.Reset();
                return std::nullopt;
            }
        }
        const Exchanged outcome = Exchange(kept.fd.Get(), frame, kept.reply, deadline);
        if (outcome == Exchanged::Answered)
            return DecodeReply(std::string_view(kept.reply).substr(4));
        kept.fd.Reset();
        if (outcome == Exchanged::Failed || !reused) return std::nullopt;
    }
}

}  // namespace tolk::gpibwire
