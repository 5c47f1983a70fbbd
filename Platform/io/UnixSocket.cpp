#include "Platform/io/UnixSocket.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace tolk {

std::optional<sockaddr_un> UnixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

UniqueFd ConnectUnix(const std::string& path) {
    auto address = UnixAddress(path);
    if (!address) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    int rc;
    do {
        rc = ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return {};
    return fd;
}

bool SendAll(int fd, std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tolk
