// Where the server program of a class listens: a Unix-domain socket in a
// folder of the user's own (mode 0700: "$XDG_RUNTIME_DIR/tolkware", else
// "/tmp/tolkware-<uid>"), named from the IPC namespace and the class:
// "<namespace hash>.{CLSID}". Beside it "<socket>.lock", which a client
// holds while it starts the server and removes once it reached it, and
// "<socket>.serving", which the server holds while it serves.
#pragma once

#include <optional>
#include <string>

#include "Platform/com/Guid.h"

namespace tolk::rpc {

// The socket path of the class in the current IPC namespace; nothing when
// the folder cannot be made or is not the user's own and private.
std::optional<std::string> EndpointPath(REFCLSID clsid);

// Removes what the endpoints of the IPC namespace `ipcNamespace` (not empty)
// left in the folder, for test fixtures whose servers may be killed.
void RemoveNamespaceEndpoints(const std::string& ipcNamespace);

}  // namespace tolk::rpc
