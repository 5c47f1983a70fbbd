// For the targets whose decoder reads the registry, named objects or the
// data folder: the process gets a home of its own (a new temporary
// TOLK_HOME with its registry file) and an IPC namespace of its own, so
// that no input reaches the user's registry, home or named objects. Made
// at the first call, removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/ipc/SharedSegment.h"
#include "Platform/paths/Paths.h"
#include "Platform/rpc/Endpoint.h"
#include "fuzz/FuzzInput.h"

namespace tolk::fuzz {

inline void UsePrivateHome() {
    static const std::string home = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "tolkfuzz-XXXXXX").string();
        Check(::mkdtemp(folder.data()) != nullptr, "a temporary home can be made");
        ::setenv("TOLK_HOME", folder.c_str(), 1);
        ::setenv("TOLK_REGISTRY", JoinPath(folder, "registry.reg").c_str(), 1);
        ::setenv("TOLK_IPC_NAMESPACE", ("tolkfuzz" + std::to_string(::getpid()) + "_").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(TolkHome(), ignored);
            RemoveNamespaceObjects(IpcNamespace());
            rpc::RemoveNamespaceEndpoints(IpcNamespace());
        });
        return folder;
    }();
}

}  // namespace tolk::fuzz
