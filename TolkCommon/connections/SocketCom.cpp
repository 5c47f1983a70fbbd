/*
 * Talks to an instrument over a TCP socket, one operation at a time under the Ethernet mutex.
 * Setup, called directly or by SetIdentification, has to come first because it obtains that mutex;
 * without it open, close, Reset, read and write return without touching the socket. Those five
 * each take an EthernetHold, while Connect and CloseSocket do the work beneath it and take none. A
 * failed read or write closes the socket, so open or Reset is needed before data can flow again.
 */
#include "TolkCommon/connections/SocketCom.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include "Platform/io/FdWait.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/connections/IpAddress.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

constexpr int kDefaultPort = 80;
constexpr int kDrainChunk = 500;
// How often a wait for the Ethernet mutex looks whether the connection is
// being destroyed.
constexpr uint32_t kMutexPollMs = 100;

// Nothing refers to this object by name: constructing it during static initialisation hands over
// the factory function, which ignores the command set it is given.
const TransportRegistration kSocketRegistration(
    TransportKind::Socket, [](InstrumentCommands*, const std::string& configuration) {
        return std::make_unique<CSocketCom>(configuration);
    });

}  // namespace

// Holds the Ethernet mutex for one operation, waiting without limit unless
// the connection is being destroyed; counts the operation as a user.
class CSocketCom::EthernetHold {
public:
    explicit EthernetHold(CSocketCom& socket) : m_socket(socket) {
        {
            // Counted before the wait begins, so the destructor also waits for operations that are
            // still queuing for the mutex.
            std::lock_guard lock(m_socket.m_usersLock);
            ++m_socket.m_nUsers;
        }
        while (m_socket.m_pEthernetMutex && !m_socket.m_bDestroying) {
            if (m_socket.m_pEthernetMutex->Wait(kMutexPollMs) == tolk::WaitResult::Obtained) {
                m_held = true;
                break;
            }
        }
    }
    ~EthernetHold() {
        // The mutex goes first: once the count reaches 0 the destructor may finish, and the
        // connection's members are gone.
        if (m_held) m_socket.m_pEthernetMutex->Release();
        std::lock_guard lock(m_socket.m_usersLock);
        if (--m_socket.m_nUsers == 0) m_socket.m_usersGone.notify_all();
    }
    EthernetHold(const EthernetHold&) = delete;
    EthernetHold& operator=(const EthernetHold&) = delete;

    bool Held() const { return m_held; }

private:
    CSocketCom& m_socket;
    bool m_held = false;
};

CSocketCom::CSocketCom(const std::string& configuration)
    : CConnection(nullptr, CommSocket, configuration) {}

CSocketCom::~CSocketCom() {
    // Has to precede the wait: an operation stuck on the mutex sees the flag after at most one 100
    // ms poll, gives up and counts itself out.
    m_bDestroying = true;
    std::unique_lock lock(m_usersLock);
    m_usersGone.wait(lock, [this] { return m_nUsers == 0; });
}

bool CSocketCom::Setup(const char* address, int port, const std::string& peerName, int flags) {
    // Only the first call takes effect; a later one answers true but keeps the old address, port
    // and mutex.
    if (m_bSetup) return true;
    m_pEthernetMutex = ethernet::OpenEthernetMutex(address);
    m_strAddress = address;
    m_nPort = port;
    m_strPeerName = peerName;
    m_nSetupFlags = flags;
    m_bSetup = true;
    return m_bSetup;
}

void CSocketCom::SetIdentification(const std::string& configuration, const std::string& typeName,
                                   int flags) {
    DiagnosticLog(DiagDebug, "DEBUG",
                  "CSocketCom SetIdentification - Config Name: %s, Type Name: %s",
                  configuration.c_str(), typeName.c_str());
    CConnection::SetIdentification(configuration, typeName, flags);
    std::string error;
    std::string key = tolk::Format("%s\\%s\\Configurations\\%s", kInstrumentsRegistryKey,
                                   typeName.c_str(), configuration.c_str());
    // Both names become parts of the key path, so the registry is read only when both pass.
    bool safe = tolk::IsSafeName(typeName) && tolk::IsSafeName(configuration);
    int port = safe ? GetRegistryInt(key, "Port", 0) : 0;
    // A missing port and a stored 0 are treated alike: setup goes on with port 80 and the message
    // is still logged. An invalid address replaces that message and leaves the connection without
    // setup.
    if (port == 0) {
        port = kDefaultPort;
        error = "Error reading port number.";
    }
    std::string address = safe ? GetRegistryString(key, "URL", "") : "";
    if (IsValidIPAddress(address)) {
        Setup(address.c_str(), port, typeName, flags);
    } else {
        error = tolk::Format("Invalid URL found for %s", configuration.c_str());
    }
    if (!error.empty()) DiagnosticLog(DiagError, "Error", "%s", error.c_str());
}

int CSocketCom::open() {
    if (!m_bSetup || !m_pEthernetMutex) return -1;
    EthernetHold hold(*this);
    if (!hold.Held()) return -1;
    if (m_socket) return 0;
    m_bReady = false;
    m_State = Disconnected;
    int result = Connect();
    if (result != 0) {
        DiagnosticLog(DiagError, "Error", "%s : Connection Failed. Error %i",
                      m_strConfigName.c_str(), result);
        CloseSocket();
        // Set after CloseSocket, which would otherwise overwrite it with Disconnected.
        m_State = Error;
        return result;
    }
    m_State = Idle;
    m_bReady = true;
    return 0;
}

int CSocketCom::Connect() {
    m_socket.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_socket) return errno;
    // Splits milliseconds into seconds and microseconds: 2500 gives 2 and 500000.
    timeval timeout{static_cast<time_t>(m_dwReceiveTimeout / 1000),
                    static_cast<suseconds_t>(m_dwReceiveTimeout % 1000 * 1000)};
    setsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(m_nPort));
    // Takes only a numeric IPv4 address, with no name lookup. The socket already exists here, and
    // open closes it on any failure.
    if (inet_pton(AF_INET, m_strAddress.c_str(), &peer.sin_addr) != 1) return EINVAL;
    if (::connect(m_socket.Get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        return errno;
    }
    return 0;
}

int CSocketCom::close() {
    if (!m_bSetup || !m_pEthernetMutex) return 0;
    EthernetHold hold(*this);
    return CloseSocket();
}

int CSocketCom::CloseSocket() {
    m_State = Disconnected;
    m_bReady = false;
    if (!m_socket) return 0;
    long received = 0;
    // Ends the sending side so the peer sees the end of the stream. On a socket that never
    // connected this fails, and the drain with its waiting is skipped.
    if (::shutdown(m_socket.Get(), SHUT_WR) == 0) {
        // What the peer still sends is read and dropped until it closes, so
        // that the close does not reset a connection with data in flight.
        char chunk[kDrainChunk];
        for (;;) {
            // Renewed each round, so the time-out limits a silence of the peer and not the whole
            // drain.
            auto deadline = tolk::DeadlineAfter(m_dwReceiveTimeout);
            if (tolk::WaitForFd(m_socket.Get(), POLLIN, deadline) != tolk::WaitResult::Obtained) {
                break;
            }
            received = ::recv(m_socket.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (received <= 0) break;
        }
    }
    m_socket.Reset();
    return static_cast<int>(received);
}

int CSocketCom::Reset() {
    if (!m_bSetup || !m_pEthernetMutex) return -1;
    EthernetHold hold(*this);
    if (!hold.Held()) return -1;
    CloseSocket();
    // open takes a second hold while this one lasts, so the mutex must let its owning thread take
    // it again. Keeping the first hold stops other users from getting in between closing and
    // reopening.
    return open();
}

int CSocketCom::read(int /*unused*/, void* buffer, int size) {
    if (!m_pEthernetMutex) return 0;
    EthernetHold hold(*this);
    if (!hold.Held()) return 0;
    if (!m_socket) {
        DiagnosticLog(DiagDebug, m_strAddress.c_str(), "BAD SOCKET ON READ");
        return 0;
    }
    DiagnosticLog(DiagDebug, m_strAddress.c_str(), "Read from %s", m_strPeerName.c_str());
    pollfd ready{m_socket.Get(), POLLIN, 0};
    // A zero time-out makes this a look and not a wait: with nothing queued, read returns 0 at
    // once and the caller has to ask again.
    int waiting = ::poll(&ready, 1, 0);
    // POLLHUP is not tested, so bytes that arrived before the peer hung up can still be read.
    if (waiting < 0 || (ready.revents & (POLLERR | POLLNVAL)) != 0) {
        CloseSocket();
        return 0;
    }
    if (waiting == 0) return 0;
    long received = ::recv(m_socket.Get(), buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (received < 0) {
        CloseSocket();
        m_State = Error;
        return 0;
    }
    return static_cast<int>(received);
}

int CSocketCom::write(int /*unused*/, void* buffer, int size) {
    if (!m_pEthernetMutex) return 0;
    EthernetHold hold(*this);
    if (!hold.Held()) return 0;
    if (!m_socket) {
        DiagnosticLog(DiagDebug, m_strAddress.c_str(), "BAD SOCKET ON WRITE");
        return 0;
    }
    DiagnosticLog(DiagDebug, m_strAddress.c_str(), "Write %d bytes to %s", size,
                  m_strPeerName.c_str());
    // Without MSG_NOSIGNAL, sending to a peer that has closed raises SIGPIPE, which by default
    // ends the process. The count returned is what the system accepted, not proof of arrival.
    long sent = ::send(m_socket.Get(), buffer, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (sent < 0) {
        CloseSocket();
        return 0;
    }
    return static_cast<int>(sent);
}

void CSocketCom::SetSocketOption(int option, int value) {
    // Applies to the present socket only: Connect creates a new one, so options must be set again
    // after a reopen.
    if (m_socket) setsockopt(m_socket.Get(), SOL_SOCKET, option, &value, sizeof value);
}

int CSocketCom::GetSocketOption(int option) {
    int value = 0;
    socklen_t length = sizeof value;
    // 0 stands for a closed socket or a failed query as well as for an option whose value is 0.
    if (!m_socket || getsockopt(m_socket.Get(), SOL_SOCKET, option, &value, &length) != 0) return 0;
    return value;
}
