// The server side of the local-server wire, in a server program.
//
// A class object registered for the local-server context opens the class's
// endpoint (Endpoint.h). An acceptor thread takes the connections of the
// user's own processes and hands each to the thread that registered the
// class, which watches its socket while it waits for messages
// (MessageQueue.h): it cuts the frames that arrive and queues them as its
// own messages, so creations, calls and releases all run on it, and a call
// reaches it without passing through another thread. A thread that waits
// for the reply to its own outgoing call dispatches nothing meanwhile.
//
// Only processes of the server's own user are served, and at most
// kMaxConnections connections at once; a connection beyond either is closed
// at once, with a line to the log (RpcReport.h); one beyond the limit is
// first told so (RPC_E_SERVERCALL_RETRYLATER). A connection that has not
// sent a whole request within kFirstRequestSeconds of its acceptance is
// closed too, so that idle ones cannot keep the clients out.
//
// Each connection has its own table of the objects handed out over it and
// its own count of server locks. When it ends (the client closed it, died or
// sent a frame that does not decode or a number it was never given), its
// objects are released and its locks given back, on the same thread.
//
// Revoking the class closes the endpoint: no new client connects, and a
// creation over a connection still open is refused with CO_E_SERVER_STOPPING,
// while the objects already made keep being served.
#pragma once

#include "Platform/com/Unknown.h"

namespace tolk::rpc {

// Connections that one endpoint serves at once.
inline constexpr int kMaxConnections = 64;

// Opens the endpoint of `clsid`, served by the class object `classObject`
// (an IClassFactory) under the class table's `cookie`; calls run on the
// calling thread. CO_E_OBJISREG when a live server program serves the class
// there already; E_FAIL when the endpoint cannot be opened; E_NOINTERFACE
// for an object that is no class factory.
HRESULT OpenEndpoint(REFCLSID clsid, IUnknown* classObject, DWORD cookie);
// Closes the endpoint opened under `cookie`, if any.
void CloseEndpoint(DWORD cookie);

}  // namespace tolk::rpc
