// One instrument that a search found: its identity, where it is and how it
// is reached.
#pragma once

#include <cstdint>
#include <string>

#include "TolkRemote/FlashHeader.h"

// The transports of a Remote. The value 1 has no transport: a Remote set to
// it (or to any other unknown value) exchanges nothing.
enum class CommunicationType : int32_t {
    Ethernet = 0,  // HTTP
    Serial = 2,
    Gpib = 3,
};

// The identity comes first, field by field as in FlashHeader.
struct InstrumentInfo : FlashHeader {
    // The IP address or host name of an Ethernet instrument; the primary
    // address in decimal for one on the bus.
    std::string address;
    // "Head=%d" with the pump head size of a Tamber pump, otherwise empty.
    std::string extraInformation;
    CommunicationType communicationType = CommunicationType::Ethernet;
    std::string shortName;
    std::string identifier;
};
