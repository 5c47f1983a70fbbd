// Unix-domain stream sockets of the suite's own programs.
#pragma once

#include <sys/un.h>

#include <optional>
#include <string>
#include <string_view>

#include "Platform/io/UniqueFd.h"

namespace tolk {

// The address of the socket at `path`; nothing when the path is empty or
// too long for a socket address.
std::optional<sockaddr_un> UnixAddress(const std::string& path);
// A connected, close-on-exec stream socket; invalid when nobody listens.
UniqueFd ConnectUnix(const std::string& path);
// Sends every byte (no SIGPIPE); false when the peer went away or failed.
bool SendAll(int fd, std::string_view bytes);

}  // namespace tolk
