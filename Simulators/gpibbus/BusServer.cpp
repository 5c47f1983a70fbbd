#include "Simulators/gpibbus/BusServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "Platform/io/UnixSocket.h"

namespace tolk::sim {

namespace {

// How long the bus waits for a client to take its reply.
constexpr timeval kSendPatience{5, 0};

// True when a live bus answers at the socket.
bool SomeoneListens(const std::string& path) {
    return ConnectUnix(path).IsValid();
}

// Only processes of the bus's own user may use it.
bool SameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// One client connection: the bytes received so far.
struct Client {
    UniqueFd fd;
    std::string in;
};

// Takes what the client sent and answers every whole request in it; false
// when the connection is done with (closed, broken or talking nonsense).
bool ServeClient(GpibBus& bus, Client& client) {
    char chunk[65536];
    ssize_t n = ::recv(client.fd.Get(), chunk, sizeof(chunk), 0);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    client.in.append(chunk, static_cast<size_t>(n));
    while (client.in.size() >= 4) {
        uint32_t length = gpibwire::FrameLength(client.in.data());
        if (length > gpibwire::kMaxBody) return false;
        if (client.in.size() < 4 + length) break;
        auto request = gpibwire::DecodeRequest(std::string_view(client.in).substr(4, length));
        client.in.erase(0, 4 + length);
        gpibwire::Reply reply;
        reply.outcome = gpibwire::Outcome::BadRequest;
        if (request) reply = bus.Handle(*request);
        if (!SendAll(client.fd.Get(), gpibwire::Frame(gpibwire::EncodeReply(reply)))) return false;
    }
    return true;
}

}  // namespace

BusServer::BusServer(GpibBus& bus, std::string socketPath)
    : m_bus(bus), m_path(std::move(socketPath)) {}

BusServer::~BusServer() {
    Stop();
}

bool BusServer::Start(std::string* reason) {
    auto fail = [&](const std::string& why) {
        if (reason) *reason = why;
        m_listener.Reset();
        return false;
    };
    auto address = UnixAddress(m_path);
    if (!address) return fail("bad socket path: " + m_path);
    if (SomeoneListens(m_path)) return fail("a bus already serves " + m_path);
    ::unlink(m_path.c_str());
    m_listener.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_listener ||
        ::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&*address), sizeof(*address)) != 0 ||
        ::chmod(m_path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(m_listener.Get(), 64) != 0) {
        return fail(m_path + ": " + std::strerror(errno));
    }
    m_wake.Reset(::eventfd(0, EFD_CLOEXEC));
    if (!m_wake) return fail(std::string("eventfd: ") + std::strerror(errno));
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void BusServer::Stop() {
    if (!m_thread.joinable()) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake.Get(), &one, sizeof(one));
    m_thread.join();
    m_listener.Reset();
    m_wake.Reset();
    ::unlink(m_path.c_str());
}

void BusServer::Serve() {
    std::map<int, Client> clients;
    for (;;) {
        std::vector<pollfd> watched{{m_wake.Get(), POLLIN, 0}, {m_listener.Get(), POLLIN, 0}};
        for (auto& [fd, client] : clients) watched.push_back({fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents) return;
        if (watched[1].revents & POLLIN) {
            UniqueFd fd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (fd && SameUser(fd.Get())) {
                ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &kSendPatience,
                             sizeof(kSendPatience));
                int key = fd.Get();
                clients[key] = Client{std::move(fd), {}};
            }
        }
        for (size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents && !ServeClient(m_bus, clients[watched[i].fd])) {
                clients.erase(watched[i].fd);
            }
        }
    }
}

}  // namespace tolk::sim
