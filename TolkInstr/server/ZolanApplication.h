// The TolkInstr library's application object. It lives while the library is
// loaded: at loading it names the application "Pemmer" (the title of the
// library's message boxes) and sets up the library's class table, the class
// factory of every COM class the library serves; at unloading it releases
// the factories.
#pragma once

#include <string>

#include "Platform/com/Guid.h"
#include "Platform/com/HResult.h"

// "Pemmer" while the library is loaded.
const std::string& ZolanApplicationName();

// The class factory of `clsid` from the class table, as `iid`;
// CLASS_E_CLASSNOTAVAILABLE for a class the library does not serve.
HRESULT GetZolanClassObject(REFCLSID clsid, REFIID iid, void** object);
