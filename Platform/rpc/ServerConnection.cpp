/*
 * Runs one client's connection: bytes from the socket are cut into frames, each decoded request is
 * posted to the dispatching thread's own queue, and its reply goes out through a queue of unsent
 * frames. Read is the only step that starts the final clean-up: Refuse just shuts the socket and
 * marks the connection ended, Read then sees the end and posts Drop, which releases objects and
 * server locks. Watch callbacks and posted messages hold strong references, so they keep the
 * connection alive, while the process-wide list holds weak ones. Two process-wide tables, each
 * under its own mutex, are shared by the connections.
 */
#include "Platform/rpc/ServerConnection.h"

#include <sys/socket.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "Platform/io/UnixSocket.h"
#include "Platform/rpc/Marshallers.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/text/Format.h"
#include "Platform/thread/MessageQueue.h"

namespace tolk::rpc {

namespace {

// The bytes of frames under way that the connections of the process hold
// beyond their own, against kPartialFrameBytes.
class PartialFrameBound {
public:
    // Changes a connection's charge from `charged` to `wanted`; false,
    // leaving it, when a larger charge does not fit.
    bool Recharge(size_t& charged, size_t wanted) {
        std::lock_guard hold(m_lock);
        // The old charge is part of m_total, so it is taken off before the new one is added. With
        // a total of 300, a charge of 100 and 150 wanted, 350 is held against the bound. A smaller
        // or equal charge skips the test, so giving bytes back cannot fail.
        if (wanted > charged && m_total - charged + wanted > kPartialFrameBytes) return false;
        m_total = m_total - charged + wanted;
        charged = wanted;
        return true;
    }

private:
    std::mutex m_lock;
    size_t m_total = 0;
};

PartialFrameBound& PartialFrames() {
    static auto* bound = new PartialFrameBound;  // connections may end while the process does
    return *bound;
}

// The connections of the process, for EndClientConnections.
class LiveConnections {
public:
    void Add(const std::weak_ptr<ServerConnection>& connection) {
        std::lock_guard hold(m_lock);
        // Connections leave no entry behind for long: each new one sweeps out those that have
        // died, so the list doesn't grow with every client ever served.
        std::erase_if(m_connections, [](const auto& kept) { return kept.expired(); });
        m_connections.push_back(connection);
    }
    std::vector<std::weak_ptr<ServerConnection>> Take() {
        std::lock_guard hold(m_lock);
        // Moving out leaves the list empty, so a later call finds only connections added since.
        return std::move(m_connections);
    }

private:
    std::mutex m_lock;
    std::vector<std::weak_ptr<ServerConnection>> m_connections;
};

LiveConnections& AllConnections() {
    static auto* connections = new LiveConnections;  // connections may end while the process does
    return *connections;
}

// 0 stands for a peer whose credentials can't be read; the number is used only in log lines.
pid_t PeerProcess(int socket) {
    const std::optional<ucred> peer = PeerCredentials(socket);
    return peer ? peer->pid : 0;
}

}  // namespace

std::weak_ptr<ServerConnection> ServerConnection::Serve(UniqueFd socket, uint32_t dispatcher,
                                                        std::shared_ptr<std::atomic<int>> served) {
    auto connection =
        std::make_shared<ServerConnection>(std::move(socket), dispatcher, std::move(served));
    const int fd = connection->m_socket.Get();
    // The callback's copy is the strong reference that outlives this function; the list and the
    // caller get weak ones.
    WatchThreadFd(dispatcher, fd, [connection] { connection->Read(); });
    AllConnections().Add(connection);
    return connection;
}

void ServerConnection::EndAll() {
    for (const std::weak_ptr<ServerConnection>& connection : AllConnections().Take()) {
        const std::shared_ptr<ServerConnection> live = connection.lock();
        if (!live) continue;
        // Posted rather than called, because m_ended and the unsent queue have no lock and belong
        // to the dispatching thread. The captured reference keeps the connection alive until the
        // message has run.
        PostThreadWork(live->m_dispatcher, [live] { live->Refuse(); });
    }
}

void ServerConnection::EndIfIdle(const std::weak_ptr<ServerConnection>& connection) {
    const std::shared_ptr<ServerConnection> live = connection.lock();
    if (!live) return;
    PostThreadWork(live->m_dispatcher, [live] {
        // Tested on the dispatching thread, which is the one that sets the flag. A request taken
        // in after the deadline but before this message runs still spares the connection.
        if (live->m_tookRequest) return;
        live->Refuse(
            Format("it sent no whole request within %d s of connecting", kFirstRequestSeconds)
                .c_str());
    });
}

ServerConnection::ServerConnection(UniqueFd socket, uint32_t dispatcher,
                                   std::shared_ptr<std::atomic<int>> served)
    : m_socket(std::move(socket)),
      m_dispatcher(dispatcher),
      m_served(std::move(served)),
      m_peer(PeerProcess(m_socket.Get())) {
    // Atomic because the acceptor compares this count with its limit on another thread. The
    // destructor takes it back, so a connection counts until its last reference goes, not just
    // until it is refused.
    ++*m_served;
}

ServerConnection::~ServerConnection() {
    // Changes nothing after Drop, which already brought the charge to 0; it matters for a
    // connection destroyed without one.
    PartialFrames().Recharge(m_charged, 0);
    --*m_served;
}

void ServerConnection::Read() {
    char chunk[65536];
    ssize_t n;
    do n = ::recv(m_socket.Get(), chunk, sizeof(chunk), MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Zero bytes means that the client closed, and an error other than the two above also ends
    // reading. Bytes that arrive after Refuse are discarded.
    bool reading = n > 0 && !m_ended;
    if (reading) {
        m_received.Append(std::string_view(chunk, static_cast<size_t>(n)));
        reading = TakeRequests() && HoldPartialFrame();
    }
    if (reading) return;
    // Nothing more is read: what was queued before runs, then the end.
    ::shutdown(m_socket.Get(), SHUT_RDWR);
    // Posted before the watch ends, so the message's reference holds the connection once the
    // watcher's is gone. It queues behind the requests that TakeRequests posted.
    PostThreadWork(m_dispatcher, [self = shared_from_this()] { self->Drop(); });
    UnwatchThreadFd(m_dispatcher, m_socket.Get());
}

bool ServerConnection::TakeRequests() {
    std::string body;
    for (;;) {
        // Looked at before Take on every round, so a frame with an impossible length or object is
        // turned away before its body piles up in memory.
        const std::optional<FrameBuffer::Partial> pending = m_received.Pending();
        if (pending && !Plausible(*pending)) {
            ReportRefusal(
                Format("Closed the connection of process %d: it sent a frame of %u "
                       "bytes that is no request it can make",
                       static_cast<int>(m_peer), pending->length));
            return false;
        }
        switch (m_received.Take(body)) {
            case FrameBuffer::Next::More:
                return true;
            case FrameBuffer::Next::TooLarge:
                ReportRefusal(
                    Format("Closed the connection of process %d: it announced a frame "
                           "over the bound of %u bytes",
                           static_cast<int>(m_peer), kMaxFrame));
                return false;
            case FrameBuffer::Next::Body:
                break;
        }
        m_tookRequest = true;
        std::optional<Message> message = DecodeBody(body);
        if (!message) {
            ReportRefusal(
                Format("Closed the connection of process %d: it sent a frame of %zu "
                       "bytes that does not decode",
                       static_cast<int>(m_peer), body.size()));
            return false;
        }
        PostThreadWork(m_dispatcher,
                       [self = shared_from_this(), m = std::move(*message)] { self->Handle(m); });
    }
}

// Judges by the table as it is now, while earlier requests may still be queued. A call can pass
// here and find its object gone once a queued Release has run, so Call looks the number up again.
bool ServerConnection::Plausible(const FrameBuffer::Partial& frame) const {
    if (frame.head.empty()) return true;
    const std::optional<LengthRange> lengths = RequestLengths(static_cast<Kind>(frame.head[0]));
    if (!lengths || frame.length < lengths->least || frame.length > lengths->most) return false;
    if (static_cast<Kind>(frame.head[0]) != Kind::Call) return true;
    // A call names its object after its kind and call id.
    WireReader call(frame.head.substr(1));
    call.UInt32();
    const uint32_t object = call.UInt32();
    // A head too short to hold the object's number can't be judged yet and passes; it is tested
    // again when more bytes have come.
    return !call.Ok() || m_objects.count(object) != 0;
}

bool ServerConnection::HoldPartialFrame() {
    const size_t held = m_received.Held();
    // With 65536 bytes of its own, a connection holding 100000 is charged 34464, and one holding
    // 60000 is charged 0, which also returns an earlier charge.
    if (PartialFrames().Recharge(m_charged, held > kOwnFrameBytes ? held - kOwnFrameBytes : 0))
        return true;
    ReportRefusal(
        Format("Closed the connection of process %d: its frame under way would take the "
               "bytes that the server holds of unfinished frames past %zu",
               static_cast<int>(m_peer), kPartialFrameBytes));
    return false;
}

void ServerConnection::Handle(const Message& message) {
    // Requests still queued when Refuse ran are dropped here. After a plain close by the client
    // the flag is not yet set, so they do run before Drop.
    if (m_ended) return;
    Message reply;
    reply.kind = Kind::Reply;
    reply.callId = message.callId;
    switch (message.kind) {
        case Kind::Create:
            reply.hr = Create(message, reply.object);
            break;
        case Kind::LockServer:
            reply.hr = LockServer(message);
            break;
        case Kind::QueryInterface:
            if (!m_objects.count(message.object)) return Refuse();
            reply.hr = QueryInterface(message, reply.object);
            break;
        case Kind::Call:
            if (!Call(message, reply)) return Refuse("it sent a call its object cannot take");
            break;
        case Kind::Release: {
            auto entry = m_objects.find(message.object);
            if (entry == m_objects.end()) return Refuse();
            CComPtr<IUnknown> released = std::move(entry->second.object);
            m_objects.erase(entry);
            return;  // released here, after the table is consistent again
        }
        case Kind::Reply:
            return Refuse();
    }
    Reply(std::move(reply));
}

HRESULT ServerConnection::Create(const Message& request, uint32_t& object) {
    CComPtr<IClassFactory> classObject = OpenClassObject(request.guid);
    if (!classObject) return CO_E_SERVER_STOPPING;
    // Asked before the object is made, so none is created whose interface could not cross.
    if (!FindMarshaller(request.iid)) return E_NOINTERFACE;
    CComPtr<IUnknown> made;
    HRESULT hr = classObject->CreateInstance(nullptr, request.iid, reinterpret_cast<void**>(&made));
    if (FAILED(hr)) return hr;
    object = Add(std::move(made), request.iid);
    return hr;
}

HRESULT ServerConnection::LockServer(const Message& request) {
    Lock& lock = m_locks[request.guid];
    if (!request.lock) {
        // An unlock without a lock of this client changes nothing.
        if (lock.count == 0) return S_OK;
        --lock.count;
        return lock.classObject->LockServer(FALSE);
    }
    // Kept in the entry, so that unlocks and Drop reach the same class object even after the class
    // was revoked.
    if (!lock.classObject) lock.classObject = OpenClassObject(request.guid);
    if (!lock.classObject) return CO_E_SERVER_STOPPING;
    HRESULT hr = lock.classObject->LockServer(TRUE);
    if (SUCCEEDED(hr)) ++lock.count;
    return hr;
}

HRESULT ServerConnection::QueryInterface(const Message& request, uint32_t& object) {
    if (!FindMarshaller(request.guid)) return E_NOINTERFACE;
    CComPtr<IUnknown> answered;
    // Handle has already checked the number; without that, the subscript would insert an empty
    // entry and call through null.
    HRESULT hr = m_objects[request.object].object->QueryInterface(
        request.guid, reinterpret_cast<void**>(&answered));
    if (FAILED(hr)) return hr;
    object = Add(std::move(answered), request.guid);
    return hr;
}

bool ServerConnection::Call(const Message& request, Message& reply) {
    auto entry = m_objects.find(request.object);
    if (entry == m_objects.end()) return false;
    const InterfaceMarshaller* marshaller = FindMarshaller(entry->second.iid);
    if (!marshaller) return false;
    // The entry's reference keeps the object while it runs, even when the
    // call makes this client's table change.
    CComPtr<IUnknown> object = entry->second.object;
    WireReader arguments(request.payload);
    WireWriter results;
    reply.hr = marshaller->callStub(object, request.method, arguments, results);
    // Tested after the stub has returned: a failed decode, an unknown method or leftover bytes all
    // end the connection, and the stub's HRESULT is never sent.
    if (!arguments.AtEnd()) return false;
    if (const std::string beyond = BeyondBounds(results); !beyond.empty()) {
        ReportRefusal(Format("Failed the call of method %u of process %d: its results hold %s",
                             request.method, static_cast<int>(m_peer), beyond.c_str()));
        // The payload stays empty, which Proxy::Invoke recognises together with this code and
        // returns without decoding results. The connection goes on.
        reply.hr = RPC_E_INVALID_PARAMETER;
        return true;
    }
    reply.payload = results.Take();
    return true;
}

uint32_t ServerConnection::Add(CComPtr<IUnknown> object, REFIID iid) {
    // Numbers start at 1, and 0 is never given out. After 4294967295 the counter wraps to 0, skips
    // it, and then skips numbers still in the table. An object handed out twice gets two entries,
    // each with its own Release.
    do ++m_lastObject;
    while (m_lastObject == 0 || m_objects.count(m_lastObject));
    m_objects[m_lastObject] = Entry{std::move(object), iid};
    return m_lastObject;
}

void ServerConnection::Reply(Message reply) {
    if (m_ended) return;
    // Tested before the new reply is added, so a single reply larger than the bound can still be
    // queued; it is the next one that ends the connection if too much still waits.
    if (m_unsentBytes > kReplyBacklog) return Refuse("it leaves its replies unread");
    m_unsent.push_back(EncodeFrame(reply));
    m_unsentBytes += m_unsent.back().size();
    Flush();
}

void ServerConnection::Flush() {
    while (!m_unsent.empty()) {
        const std::string& first = m_unsent.front();
        const ssize_t n = ::send(m_socket.Get(), first.data() + m_sentOfFirst,
                                 first.size() - m_sentOfFirst, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return Refuse();  // the client has gone
        // If the socket takes 200000 bytes of a 300000-byte frame, the next send starts at offset
        // 200000, so the client sees the frame unbroken.
        m_sentOfFirst += static_cast<size_t>(n);
        m_unsentBytes -= static_cast<size_t>(n);
        if (m_sentOfFirst == first.size()) {
            m_unsent.pop_front();
            m_sentOfFirst = 0;
        }
    }
    const bool awaiting = !m_unsent.empty();
    // The watch is touched only when the need for it changes; an empty function is passed once the
    // queue has drained.
    if (awaiting == m_awaitingRoom) return;
    m_awaitingRoom = awaiting;
    std::function<void()> writable;
    if (awaiting) writable = [self = shared_from_this()] { self->Flush(); };
    WatchThreadFdWritable(m_dispatcher, m_socket.Get(), std::move(writable));
}

void ServerConnection::Refuse(const char* why) {
    if (why && !m_ended) {
        ReportRefusal(
            Format("Closed the connection of process %d: %s", static_cast<int>(m_peer), why));
    }
    // Reading then sees the end and queues the release of what the client held.
    ::shutdown(m_socket.Get(), SHUT_RDWR);
    // Later messages, replies and reasons for the log are ignored from here on, but the objects
    // stay in the table until Drop.
    m_ended = true;
    m_unsent.clear();
    m_unsentBytes = 0;
    m_sentOfFirst = 0;
}

void ServerConnection::Drop() {
    m_ended = true;
    m_unsent.clear();
    m_unsentBytes = 0;
    m_sentOfFirst = 0;
    m_received = FrameBuffer();
    PartialFrames().Recharge(m_charged, 0);
    // Taken out first: releasing an object may run anything.
    std::map<uint32_t, Entry> objects;
    objects.swap(m_objects);
    objects.clear();
    std::map<CLSID, Lock> locks;
    locks.swap(m_locks);
    for (auto& [clsid, lock] : locks) {
        // A client that locked a class three times and unlocked it once has two locks given back
        // here. An entry with count 0 may have no class object, and the loop then makes no call.
        for (; lock.count > 0; --lock.count) lock.classObject->LockServer(FALSE);
    }
}

}  // namespace tolk::rpc
