// Reaching the server program of a class (its LocalServer32): the client
// side of activation.
//
// The program's endpoint (Endpoint.h) is used while it is live. Otherwise,
// under the class's lock file, the program is started with "-Embedding"
// (its environment inherited, no descriptor of this process) and its
// endpoint is awaited up to kStartPatience on the suite's clock; a program
// that exits or never opens its endpoint is known only by that: the wait
// ends in CO_E_SERVER_EXEC_FAILURE, and a program that this client started
// and that still runs without offering its class is ended (its process
// group killed, a line to the log). The lock makes one client start the
// program while the others wait for the same endpoint, so one process serves
// every client.
//
// A process keeps one connection per server program, shared by every object
// it made there and usable from any thread. A server that refuses a creation
// with CO_E_SERVER_STOPPING (it is revoking its class) is left, and a fresh
// one is started.
#pragma once

#include <chrono>

#include "Platform/com/Guid.h"

namespace tolk::rpc {

// How long a client waits for a started server program's endpoint.
inline constexpr std::chrono::seconds kStartPatience(30);

// The class object of `clsid` served by its local server program, asked for
// `iid` (IClassFactory or IUnknown), in *object; the caller owns it. Its
// CreateInstance makes the object in the server and answers a proxy; its
// LockServer is counted by the server. A live endpoint serves also a class
// that is not registered; REGDB_E_CLASSNOTREG when none is live and the class
// has no LocalServer32; CO_E_SERVER_EXEC_FAILURE when the server cannot be reached
// or started; E_NOINTERFACE for another interface.
HRESULT GetLocalServerClassObject(REFCLSID clsid, REFIID iid, void** object);

}  // namespace tolk::rpc
