// Where the connection table gets its transports: each transport installs a
// maker for its kind when the library loads (a static TransportRegistration
// in its source file), and the table asks for a new one by kind. A kind
// without a maker makes no connection.
#pragma once

#include <functional>
#include <memory>
#include <string>

class CConnection;
class InstrumentCommands;

enum class TransportKind { Gpib, Serial, EthernetWinHttp, EthernetWinInet, Socket };

using TransportMaker = std::function<std::unique_ptr<CConnection>(
    InstrumentCommands* commands, const std::string& configuration)>;

// Installs the maker of a kind (an empty one removes it); answers the one it
// replaces.
TransportMaker SetTransportMaker(TransportKind kind, TransportMaker maker);
// A new transport of that kind for the configuration, or null.
std::unique_ptr<CConnection> MakeTransport(TransportKind kind, InstrumentCommands* commands,
                                           const std::string& configuration);

struct TransportRegistration {
    TransportRegistration(TransportKind kind, TransportMaker maker) {
        SetTransportMaker(kind, std::move(maker));
    }
};
