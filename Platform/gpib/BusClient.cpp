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

bool ReceiveExactly(int fd, char* out, size_t size, Clock::TimePoint deadline) {
    size_t got = 0;
    while (got < size) {
        if (WaitForFd(fd, POLLIN, deadline) != WaitResult::Obtained) return false;
        ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string BusSocketPath() {
    const char* path = std::getenv("TOLK_GPIB_BUS");
    return path ? path : "";
}

std::optional<Reply> CallBus(const Request& request) {
    const auto deadline = GetClock().Now() + kBusPatience;
    UniqueFd fd = ConnectUnix(BusSocketPath(), deadline);
    if (!fd || !SendAll(fd.Get(), Frame(EncodeRequest(request)), deadline)) return std::nullopt;
    char header[4];
    if (!ReceiveExactly(fd.Get(), header, sizeof(header), deadline)) return std::nullopt;
    uint32_t length = FrameLength(header);
    if (length > kMaxBody) return std::nullopt;
    std::string body(length, '\0');
    if (!ReceiveExactly(fd.Get(), body.data(), length, deadline)) return std::nullopt;
    return DecodeReply(body);
}

}  // namespace tolk::gpibwire
