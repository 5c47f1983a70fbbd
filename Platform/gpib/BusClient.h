// One request to the bus program and its reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/gpib/BusProtocol.h"

namespace tolk::gpibwire {

// The socket path of the bus: $TOLK_GPIB_BUS, empty when unset. The view is
// of the environment itself: it holds until the variable is next changed.
std::string_view BusSocketPath();

// Sends `request` to the bus at socket `path` and returns the reply; nothing when no bus is
// reachable, the bus does not let the client in, take the request and
// answer within 30 s of clock time all told, or the reply makes no sense.
// Each thread keeps its connection to the last bus it called for its next
// calls there.
std::optional<Reply> CallBus(const std::string& path, const Request& request);

}  // namespace tolk::gpibwire
