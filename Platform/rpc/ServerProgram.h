// The main loop of a server program that serves one class until nobody
// needs it: each of its objects and each server lock holds the program, and
// the release of the last hold ends the loop.
#pragma once

#include <functional>

#include "Platform/com/ClassFactory.h"

namespace tolk::rpc {

// Called by an object as it is made and as it ends, and by the class
// factory's LockServer.
void HoldServerProgram();
void ReleaseServerProgram();

// SIGTERM in a server program, ended as its last client's going ends it:
// BlockTermination, first in main before any thread starts, keeps the
// signal from ending the process (programs it starts get it unblocked);
// WatchTermination, on the thread whose message loop serves the clients,
// then ends every client's connection when it comes
// (ServerConnection::EndAll), so that what the clients held is released
// on that thread as if they had gone, and runs `ending` there before that
// release: it ends the program itself when nothing is held. False when the
// signal cannot be watched (it then ends the process as before).
void BlockTermination();
bool WatchTermination(std::function<void()> ending);

// Registers `factory` as the local server of `clsid` (the program called
// tolk::ServeLocalClasses and CoInitializeEx first), runs the calling
// thread's message loop, which takes the clients' calls, until the last hold
// is released, and revokes the class. The registration's failure, or S_OK.
HRESULT ServeClassUntilReleased(REFCLSID clsid, IClassFactory* factory);

}  // namespace tolk::rpc
