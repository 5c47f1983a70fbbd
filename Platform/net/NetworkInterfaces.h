// The network interfaces of this machine as the kernel reports them: name,
// link type and state, and IPv4 addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolk {

struct NetworkInterface {
    std::string name;                        // "eth0", "lo"
    unsigned int index = 0;                  // the kernel's interface index
    uint16_t hardwareType = 0;               // ARPHRD_* of the link (1 Ethernet, 772 loopback)
    bool wireless = false;                   // a wireless LAN device
    bool up = false;                         // switched on (IFF_UP)
    bool running = false;                    // switched on with a link (IFF_RUNNING)
    std::vector<std::string> ipv4Addresses;  // dotted, in the kernel's order
};

// Every interface of this machine, with or without an address, in the order
// of their indexes. Addresses of a labelled alias ("eth0:1") belong to its
// interface. Empty when the kernel cannot be asked.
std::vector<NetworkInterface> ListNetworkInterfaces();

}  // namespace tolk
