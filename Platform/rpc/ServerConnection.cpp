#include "Platform/rpc/ServerConnection.h"

#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "Platform/io/UnixSocket.h"
#include "Platform/rpc/Marshallers.h"
#include "Platform/thread/MessageQueue.h"

namespace tolk::rpc {

namespace {

// How long a reply may wait for a client that does not read; after that the
// client is taken as gone.
constexpr timeval kSendPatience{5, 0};

}  // namespace

void ServerConnection::Serve(UniqueFd socket, uint32_t dispatcher) {
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &kSendPatience, sizeof(kSendPatience));
    auto connection = std::make_shared<ServerConnection>(std::move(socket), dispatcher);
    const int fd = connection->m_socket.Get();
    WatchThreadFd(dispatcher, fd, [connection] { connection->Read(); });
}

ServerConnection::ServerConnection(UniqueFd socket, uint32_t dispatcher)
    : m_socket(std::move(socket)), m_dispatcher(dispatcher) {}

void ServerConnection::Read() {
    char chunk[65536];
    ssize_t n;
    do n = ::recv(m_socket.Get(), chunk, sizeof(chunk), MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    bool reading = n > 0;
    if (reading) {
        m_received.Append(std::string_view(chunk, static_cast<size_t>(n)));
        std::string body;
        FrameBuffer::Next next;
        while ((next = m_received.Take(body)) == FrameBuffer::Next::Body) {
            std::optional<Message> message = DecodeBody(body);
            if (!message) break;
            PostThreadWork(m_dispatcher, [self = shared_from_this(), m = std::move(*message)] {
                self->Handle(m);
            });
        }
        reading = next == FrameBuffer::Next::More;
    }
    if (reading) return;
    // Nothing more is read: what was queued before runs, then the end.
    ::shutdown(m_socket.Get(), SHUT_RDWR);
    PostThreadWork(m_dispatcher, [self = shared_from_this()] { self->Drop(); });
    UnwatchThreadFd(m_dispatcher, m_socket.Get());
}

void ServerConnection::Handle(const Message& message) {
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
            if (!Call(message, reply)) return Refuse();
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
    if (!lock.classObject) lock.classObject = OpenClassObject(request.guid);
    if (!lock.classObject) return CO_E_SERVER_STOPPING;
    HRESULT hr = lock.classObject->LockServer(TRUE);
    if (SUCCEEDED(hr)) ++lock.count;
    return hr;
}

HRESULT ServerConnection::QueryInterface(const Message& request, uint32_t& object) {
    if (!FindMarshaller(request.guid)) return E_NOINTERFACE;
    CComPtr<IUnknown> answered;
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
    if (!arguments.AtEnd()) return false;
    reply.payload = results.Take();
    return true;
}

uint32_t ServerConnection::Add(CComPtr<IUnknown> object, REFIID iid) {
    do ++m_lastObject;
    while (m_lastObject == 0 || m_objects.count(m_lastObject));
    m_objects[m_lastObject] = Entry{std::move(object), iid};
    return m_lastObject;
}

void ServerConnection::Reply(Message reply) {
    if (!SendAll(m_socket.Get(), EncodeFrame(reply))) Refuse();
}

void ServerConnection::Refuse() {
    // Reading then sees the end and queues the release of what the client held.
    ::shutdown(m_socket.Get(), SHUT_RDWR);
    m_ended = true;
}

void ServerConnection::Drop() {
    m_ended = true;
    // Taken out first: releasing an object may run anything.
    std::map<uint32_t, Entry> objects;
    objects.swap(m_objects);
    objects.clear();
    std::map<CLSID, Lock> locks;
    locks.swap(m_locks);
    for (auto& [clsid, lock] : locks) {
        for (; lock.count > 0; --lock.count) lock.classObject->LockServer(FALSE);
    }
}

}  // namespace tolk::rpc
