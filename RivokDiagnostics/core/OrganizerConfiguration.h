// The Rivok organizer that the diagnostics program serves, as the registry
// configuration describes it.
//
// The organizer's configuration is the default value of
// "Vordel_1\Rivok" below the configurations key (kZolanConfigurationsKey);
// that configuration's key holds `Name`, `SN` and `Model`, and the
// organizer's address is `URL` of "<Model>#<SN>" below
// "Software\Halvor\Instruments\Rivok\Configurations". Every read creates
// the key and writes a missing value back, empty.
#pragma once

#include <cstddef>
#include <string>

namespace rivok {

// The longest address the program uses.
inline constexpr size_t kMaxAddressLength = 16;
// The type below which the organizers' addresses are kept.
inline constexpr char kOrganizerType[] = "Rivok";

struct OrganizerConfiguration {
    // The configuration name ("Rivok_1"); empty when the slot names none
    // or a name that could step out of its key.
    std::string configuration;
    std::string name;
    std::string model;
    std::string serialNumber;
    // The address as configured; empty when none is configured or it is no
    // valid address.
    std::string address;

    // Whether the program can use the address: one is configured and it
    // has at most kMaxAddressLength characters.
    bool AddressUsable() const { return !address.empty() && address.size() <= kMaxAddressLength; }
};

// The configuration name and its display name (what start-up needs).
OrganizerConfiguration ReadOrganizerName();
// Everything above, the address included.
OrganizerConfiguration ReadOrganizer();

}  // namespace rivok
