// The installation the main-job benchmarks run in: a temporary TOLK_HOME
// with its own registry file, a private IPC namespace and the real clock,
// with the main job installed (InstallMainJob on the build's programs).
// Each home has its own folder and namespace. Everything goes with the
// object, once the local server it started has ended: the folder, the
// named objects, the variables it set and the libraries' state of the
// process.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"

namespace bench {

class BenchHome {
public:
    // Throws std::runtime_error when the install step fails.
    BenchHome();
    ~BenchHome();
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    std::string Path(const std::string& name) const { return m_home + "/" + name; }

    // Waits (at most 30 s) until no local server program of this home's
    // namespace runs; false when one still does. The end of the home waits
    // so, before the folder and the named objects go.
    bool WaitForLocalServerEnd() const;

private:
    void Remove();

    std::string m_home;
    std::string m_namespace;
};

// An object of the class named `progId`, created in `context` as the host
// (a local server) or the local server (in process) creates it; throws
// std::runtime_error when it cannot be.
template <class Interface>
CComPtr<Interface> CreateObject(const char* progId, DWORD context) {
    CLSID clsid{};
    CComPtr<Interface> object;
    CComBSTR name(progId);
    if (FAILED(CLSIDFromProgID(name, &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, context, tolk::IidOf<Interface>(),
                                reinterpret_cast<void**>(&object)))) {
        throw std::runtime_error(std::string(progId) + " cannot be created");
    }
    return object;
}

// The diagnostic log's level as the registry of the home in use holds it:
// "Log unset" or "Log=2".
std::string LogConfiguration();

// The resident memory of process `pid` in megabytes.
double ResidentMegabytes(pid_t pid);

// The folder of the build's programs.
inline const char* BinFolder() {
    return TOLK_BIN_FOLDER;
}

}  // namespace bench
