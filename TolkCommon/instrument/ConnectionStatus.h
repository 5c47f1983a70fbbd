// How the host-visible status of an instrument object follows the
// connection state of its instrument. One table serves the two kinds of
// object that derive their status from it: an instrument object standing
// alone, and a module adapter of the pump-system server. They differ only
// for a connection not yet made: the standalone object keeps its status
// while the connection is Initial or Unavailable, the module adapter counts
// Initial as Idle and Unavailable as INITIALIZING.
#pragma once

#include <functional>
#include <optional>

#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/instrument/InstrStatus.h"

// The kind of object whose status follows the connection.
enum class StatusFollower { Standalone, Module };

// The status that a connection in `state` gives a `follower` whose status
// is `current`; none when the status stays as it is. An idle connection
// gives READYTOTRIGGER when `runEnabled` answers true, else IDLE, and
// leaves READYTOTRIGGER as it is (`runEnabled` is then not asked). A state
// outside the table gives UNKNOWN.
std::optional<_InstrStatus> StatusForConnection(CConnection::State state, StatusFollower follower,
                                                _InstrStatus current,
                                                const std::function<bool()>& runEnabled);
