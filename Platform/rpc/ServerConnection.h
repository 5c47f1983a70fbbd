// One client's connection to a server program (see Server.h): the
// dispatching thread watches its socket, queues what arrives as its own
// messages and handles them against the connection's table of objects and
// its server locks.
//
// Everything of a served connection belongs to the dispatching thread,
// which alone reads and sends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/rpc/Frames.h"

namespace tolk::rpc {

// The class object that serves creations of `clsid` while its endpoint is
// open; null once it was revoked (or never served).
CComPtr<IClassFactory> OpenClassObject(REFCLSID clsid);

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
    // Serves an accepted socket, its messages run on the thread
    // `dispatcher`; the connection lives while that thread watches its
    // socket or a queued message needs it.
    static void Serve(UniqueFd socket, uint32_t dispatcher);

    ServerConnection(UniqueFd socket, uint32_t dispatcher);
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

private:
    struct Entry {
        CComPtr<IUnknown> object;  // the interface `iid` of the object
        IID iid{};
    };
    struct Lock {
        CComPtr<IClassFactory> classObject;
        uint32_t count = 0;
    };

    // All on the dispatching thread. Takes in what the socket holds.
    void Read();
    void Handle(const Message& message);
    HRESULT Create(const Message& request, uint32_t& object);
    HRESULT LockServer(const Message& request);
    HRESULT QueryInterface(const Message& request, uint32_t& object);
    // Whether the call's arguments decoded.
    bool Call(const Message& request, Message& reply);
    uint32_t Add(CComPtr<IUnknown> object, REFIID iid);
    void Reply(Message reply);
    // Ends the connection for a client that broke the protocol.
    void Refuse();
    // Releases what the client held, once it has gone.
    void Drop();

    UniqueFd m_socket;
    const uint32_t m_dispatcher;
    FrameBuffer m_received;
    std::map<uint32_t, Entry> m_objects;
    uint32_t m_lastObject = 0;
    std::map<CLSID, Lock> m_locks;
    bool m_ended = false;
};

}  // namespace tolk::rpc
