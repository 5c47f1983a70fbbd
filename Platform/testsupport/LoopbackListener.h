// A TCP listener on a free loopback port, for tests that play an instrument
// or a server on the other end of a connection.
#pragma once

#include "Platform/io/UniqueFd.h"

namespace tolk::testing {

// A close-on-exec socket listening on 127.0.0.1 at a port the system chose,
// with room for `backlog` waiting connections; `port` is set to that port.
// Throws std::runtime_error when the system gives none.
UniqueFd ListenOnLoopback(int backlog, int& port);

}  // namespace tolk::testing
