// Unix-domain stream sockets of the suite's own programs.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <string>
#include <string_view>

#include "Platform/io/UniqueFd.h"
#include "Platform/thread/Wait.h"

namespace tolk {

// The address of the socket at `path`; nothing when the path is empty or
// too long for a socket address.
std::optional<sockaddr_un> UnixAddress(const std::string& path);
// A connected, close-on-exec stream socket; invalid when nobody listens, or
// when the listener's queue stays full (a busy or hung peer) until
// `deadline` on the suite's clock. The socket is left non-blocking when a
// deadline is given, blocking otherwise (then a full queue fails at once).
UniqueFd ConnectUnix(const std::string& path,
                     std::optional<Clock::TimePoint> deadline = std::nullopt);
// A close-on-exec stream socket listening at `path`, which only its owner
// may use (mode 0600); a file left at the path is replaced, so the caller
// makes sure no live listener owns it (a lock it holds). Invalid on failure,
// with the reason in `why` when given.
UniqueFd ListenUnix(const std::string& path, int backlog, std::string* why = nullptr);
// The process at the other end of a connected Unix-domain socket, as it
// was when it connected (or listened); nothing when it cannot be told.
std::optional<ucred> PeerCredentials(int fd);
// Whether the process at the other end of a connected Unix-domain socket
// runs as this process's effective user.
bool PeerIsSameUser(int fd);
// Sends every byte (no SIGPIPE); false when the peer went away or failed.
// With a deadline, no send blocks, whatever the socket's mode: a peer that
// does not take the bytes is waited for until then, and no longer. Without,
// a blocking socket's send waits as the socket does, and a non-blocking
// socket's send that would block fails.
bool SendAll(int fd, std::string_view bytes,
             std::optional<Clock::TimePoint> deadline = std::nullopt);

}  // namespace tolk
