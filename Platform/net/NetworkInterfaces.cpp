/*
 * Takes one getifaddrs snapshot and walks it twice. The AF_PACKET entries create the interfaces,
 * then the AF_INET entries add their text addresses to the interface that OwnerOf finds by name.
 * Both walks share one vector, which is sorted by index only when it is complete.
 */
#include "Platform/net/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace tolk {
namespace {

using InterfaceAddresses = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

bool IsWireless(const std::string& name) {
    // The error_code overload doesn't throw; a failed lookup counts as not wireless.
    std::error_code error;
    return std::filesystem::exists("/sys/class/net/" + name + "/wireless", error);
}

// The pointer leads into the vector, so it holds only until an element is added or moved.
NetworkInterface* FindByName(std::vector<NetworkInterface>& interfaces, const std::string& name) {
    auto found = std::find_if(interfaces.begin(), interfaces.end(),
                              [&](const NetworkInterface& i) { return i.name == name; });
    return found == interfaces.end() ? nullptr : &*found;
}

// The interface an address entry belongs to: its name, or for a labelled
// alias the interface named before the ':'.
NetworkInterface* OwnerOf(std::vector<NetworkInterface>& interfaces, const std::string& label) {
    if (NetworkInterface* exact = FindByName(interfaces, label)) return exact;
    // For "eth0:1" the colon is at 4, and the first four characters give "eth0".
    size_t colon = label.find(':');
    return colon == std::string::npos ? nullptr : FindByName(interfaces, label.substr(0, colon));
}

void AddLink(std::vector<NetworkInterface>& interfaces, const ifaddrs& entry) {
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr);
    NetworkInterface found;
    found.name = entry.ifa_name;
    found.index = static_cast<unsigned int>(link->sll_ifindex);
    found.hardwareType = link->sll_hatype;
    found.wireless = IsWireless(found.name);
    found.up = (entry.ifa_flags & IFF_UP) != 0;
    found.running = (entry.ifa_flags & IFF_RUNNING) != 0;
    interfaces.push_back(std::move(found));
}

void AddAddress(std::vector<NetworkInterface>& interfaces, const ifaddrs& entry) {
    NetworkInterface* owner = OwnerOf(interfaces, entry.ifa_name);
    // An address whose name matches no link entry is dropped.
    if (!owner) return;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
        owner->ipv4Addresses.emplace_back(text);
}

}  // namespace

std::vector<NetworkInterface> ListNetworkInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    // Frees the whole list on leaving, also when a later allocation throws.
    InterfaceAddresses owned(list, &freeifaddrs);

    // Links first, so that every address finds its interface.
    std::vector<NetworkInterface> interfaces;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // ifa_addr may be null for an interface, so it is tested before the family is read.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET) AddLink(interfaces, *entry);
    }
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            AddAddress(interfaces, *entry);
    }
    // Sorting moves elements, so it has to follow the address pass; equal indexes keep their
    // order.
    std::stable_sort(
        interfaces.begin(), interfaces.end(),
        [](const NetworkInterface& a, const NetworkInterface& b) { return a.index < b.index; });
    return interfaces;
}

}  // namespace tolk
