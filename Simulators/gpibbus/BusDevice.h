// A device model on the simulated bus: what an instrument at one primary
// address does when it is written to, asked to talk, triggered or cleared.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/gpib/BusProtocol.h"

namespace tolk::sim {

// Secondary addresses as the bus hands them to a device: 0..30, or none.
constexpr int kNoSecondary = gpibwire::kNoSecondary;

// What a device says when it is addressed to talk.
struct Answer {
    // The message, sent with END on its last byte; nothing: the device keeps
    // silent and the read times out.
    std::optional<std::string> bytes;
    // How long the device takes before its first byte.
    std::chrono::milliseconds delay{0};
};

class BusDevice {
public:
    virtual ~BusDevice() = default;

    // Whether the device answers as a listener at `secondary`.
    virtual bool Listens(int secondary) const {
        (void)secondary;
        return true;
    }
    // Bytes written to the device at `secondary`; `end` when END came with
    // the last of them. False: the device does not take them and the write
    // times out.
    virtual bool Receive(int secondary, std::string_view bytes, bool end) = 0;
    // The device is addressed to talk at `secondary`.
    virtual Answer Talk(int secondary) = 0;
    // Group execute trigger.
    virtual void Trigger() {}
    // Selected device clear.
    virtual void Clear() {}
    // Interface clear on the bus.
    virtual void InterfaceClear() {}
};

}  // namespace tolk::sim
