// A client of the local server in a process of its own, for the tests whose
// client ends (or is killed) while the server serves it:
//   LocalServerClient     creates an object of "Halvor.Zolan.1", identifies
//                         instance 0 through the scripting interface (a
//                         simulated system), prints "ready <hr>", and
//                         releases the object when its input ends.
// Exit codes: 0 done, 1 the object could not be made.
#include <cstdio>
#include <iostream>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComInitialize.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstrument/VordelServerClass.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        std::printf("usage: %s (no arguments)\n", argv[0]);
        return std::string(argv[1]) == "--help" ? 0 : 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CComPtr<IVordelServer> server;
    const HRESULT made = CoCreateInstance(CLSID_VordelServer, nullptr, CLSCTX_LOCAL_SERVER,
                                          IID_IVordelServer, reinterpret_cast<void**>(&server));
    if (FAILED(made)) {
        std::printf("failed 0x%08X\n", static_cast<unsigned>(made));
        return 1;
    }
    const HRESULT hr = server->identify(CComBSTR("Vordel_1"), 2);
    // (The common library, which carries the interface's proxy, is linked
    // through this call.)
    DiagnosticLog(DiagDebug, "LocalServerClient", "identify answered 0x%08X",
                  static_cast<unsigned>(hr));
    std::printf("ready 0x%08X\n", static_cast<unsigned>(hr));
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    server.Release();
    CoUninitialize();
    return 0;
}
