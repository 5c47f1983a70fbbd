// tolk-register: registers (or unregisters) the COM classes of an
// in-process server library by calling its DllRegisterServer (or
// DllUnregisterServer), as an installation does.
//   tolk-register [--unregister] <absolute path of the library>
// Exit codes: 0 done; 1 the library could not be loaded or its entry
// failed (the HRESULT in hex on stderr); 2 bad arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/com/InprocServer.h"

namespace {

void Usage(FILE* to, const char* program) {
    std::fprintf(to,
                 "usage: %s [--unregister] <library>\n"
                 "Registers the COM classes of the in-process server library at the given\n"
                 "absolute path (its DllRegisterServer), or with --unregister removes them\n"
                 "(its DllUnregisterServer).\n",
                 program);
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            Usage(stdout, argv[0]);
            return 0;
        }
        if (argument == "--unregister" && !unregister) {
            unregister = true;
        } else if (library.empty() && !argument.empty() && argument.front() == '/') {
            library = argument;
        } else {
            std::fprintf(stderr, "tolk-register: unexpected argument \"%s\" (try --help)\n",
                         argv[i]);
            return 2;
        }
    }
    if (library.empty()) {
        std::fprintf(stderr, "tolk-register: no library given (try --help)\n");
        return 2;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    void* entry = nullptr;
    HRESULT hr = tolk::FindInprocServerEntry(library, entryName, entry);
    if (SUCCEEDED(hr)) hr = reinterpret_cast<tolk::LPFNREGISTERSERVER>(entry)();
    if (FAILED(hr)) {
        std::fprintf(stderr, "tolk-register: %s of %s failed: 0x%08X\n", entryName, library.c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}
