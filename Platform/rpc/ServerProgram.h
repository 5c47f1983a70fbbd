// The main loop of a server program that serves one class until nobody
// needs it: each of its objects and each server lock holds the program, and
// the release of the last hold ends the loop.
#pragma once

#include "Platform/com/ClassFactory.h"

namespace tolk::rpc {

// Called by an object as it is made and as it ends, and by the class
// factory's LockServer.
void HoldServerProgram();
void ReleaseServerProgram();

// Registers `factory` as the local server of `clsid` (the program called
// tolk::ServeLocalClasses and CoInitializeEx first), runs the calling
// thread's message loop, which takes the clients' calls, until the last hold
// is released, and revokes the class. The registration's failure, or S_OK.
HRESULT ServeClassUntilReleased(REFCLSID clsid, IClassFactory* factory);

}  // namespace tolk::rpc
