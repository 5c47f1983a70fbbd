// The network conflict check of the instrument core: looks for a network
// connection of this computer that competes with the instrument network,
// one whose address lies in the instrument DHCP server's /16 but is not the
// server's own address, so that a caller can warn the user.
//
// The check runs at most once every two hours. Its state is the text value
// "CheckServerAddress" below "Software\Halvor\Instruments\Scanned Instruments":
// "0" switches it off; "1" (the default, written when the value is missing)
// or any other text lets it run; a local time "YYYY-MM-DD hh:mm" is the
// time of the last run, which every run stores.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One network connection of this computer.
struct LanConnection {
    std::string name;     // the connection's name
    std::string address;  // its first IPv4 address; empty when it has none
};
using LanConnectionLister = std::function<std::vector<LanConnection>()>;

// This computer's connections: one per network interface, named by the
// interface, with its first IPv4 address.
std::vector<LanConnection> ListLanConnections();

class LanConflictCheck {
public:
    static constexpr size_t kMostConnections = 20;  // connections examined
    static constexpr long kPeriodSeconds = 7200;    // at most one run per period

    explicit LanConflictCheck(LanConnectionLister connections = ListLanConnections);

    // Empties both outputs, then, unless the check is off or ran less than
    // two hours ago (a stored time in the future counts as recent): reads
    // the DHCP server's address into `serverAddress` (HDHCPServerInfo),
    // stores the current local time and answers whether one of the first 20
    // connections conflicts; `connectionName` then names the first one.
    // Throws ComError(E_INVALIDARG) when the stored time cannot be
    // represented (a year after 3000).
    bool Run(std::string& serverAddress, std::string& connectionName) const;

private:
    LanConnectionLister m_connections;
};
