#include "Platform/com/InprocServer.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace tolk {
namespace {

// Libraries are never unloaded: objects and class objects they made may be
// held anywhere in the process until it ends.
struct LoadedServers {
    std::mutex mutex;
    std::map<std::string, void*> handles;
};

LoadedServers& Servers() {
    static auto* servers = new LoadedServers;  // outlives everything torn down at exit
    return *servers;
}

}  // namespace

HRESULT LoadInprocServer(const std::string& path, LPFNGETCLASSOBJECT& getClassObject) {
    void* entry = nullptr;
    const HRESULT hr = FindInprocServerEntry(path, "DllGetClassObject", entry);
    if (SUCCEEDED(hr)) getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(entry);
    return hr;
}

HRESULT FindInprocServerEntry(const std::string& path, const char* name, void*& entry) {
    // A relative name would be looked up in the loader's search path or the
    // current folder; a class is served only from the file registered for it.
    if (path.empty() || path.front() != '/') return CO_E_DLLNOTFOUND;
    LoadedServers& servers = Servers();
    std::lock_guard lock(servers.mutex);
    void*& handle = servers.handles[path];
    if (!handle) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        servers.handles.erase(path);
        return CO_E_DLLNOTFOUND;
    }
    void* symbol = dlsym(handle, name);
    if (!symbol) return CO_E_ERRORINDLL;
    entry = symbol;
    return S_OK;
}

}  // namespace tolk
