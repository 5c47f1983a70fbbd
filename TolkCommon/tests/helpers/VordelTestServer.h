// The local server of the scripting tests: an IVordelServer object of the
// test class, served by the program VordelTestServer.
//   identify(name, options)   remembers "<name> <options>" (a null name as
//                             "(null)")
//   statusDetail              what identify remembered (null before)
//   getInactivitySeconds      kInactivitySeconds
//   startIxtalDiagnostics(m)  S_OK for pumps 0 to 3, E_INVALIDARG otherwise
//   startRivokDiagnostics     S_OK
// A null out-pointer answers E_POINTER. The program writes its process id
// to "vordel-test-server.pid" in TOLK_HOME and ends when its last object and
// lock are gone.
#pragma once

#include "Platform/com/Guid.h"

inline constexpr CLSID CLSID_VordelTestServer = {
    0x5D0C2E71, 0x8A43, 0x4F6B, {0x9C, 0x1E, 0x27, 0x60, 0xB4, 0x3A, 0xD5, 0x18}};
inline constexpr int32_t kInactivitySeconds = 42;
