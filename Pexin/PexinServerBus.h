// The Pexin server's own access to one module on the IEEE-488 bus: a device
// descriptor on the module's primary address (board 0, time-out 3 s, END
// with the last byte) and the bus port (TolkCommon/bus).
//
// Unlike the drivers' IeeeDevice it makes one attempt per transfer: no
// retries, no echo or length check. Each transfer is one exchange of the
// port (at most 10 s of waiting for the bus; a mutex whose owner died counts
// as obtained) and fails without touching the bus when the bus is not
// obtained. A failed transfer answers false
// and leaves an empty reply, so nothing of an earlier reply is read again.
// The descriptor is given back (taken offline) when the object goes.
//
// Not thread-safe: the owning controller serialises calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "PexinProtocol/TrovBus.h"
#include "TolkCommon/bus/BusPort.h"

class PexinServerBus : public pexin::TrovBus {
public:
    static constexpr uint32_t kInterfaceClearMs = 2000;

    explicit PexinServerBus(int address);
    ~PexinServerBus() override;
    PexinServerBus(const PexinServerBus&) = delete;
    PexinServerBus& operator=(const PexinServerBus&) = delete;

    int Address() const { return m_address; }

    // Writes `bytes` at secondary address 0x60 + `secondary`.
    bool Put(int secondary, std::string_view bytes) override;
    // Writes `command` and reads the reply, at most `capacity` bytes; the
    // expected length is not checked.
    bool Query(int secondary, std::string_view command, std::string* reply, int capacity,
               int expectedLength) override;
    // Interface clear on board 0, then 2000 ms with the bus held; false when
    // the driver reports ERR or TIMO or the bus was not obtained.
    bool InterfaceClear();
    // A device trigger; with `all` then one group trigger to addresses 0 to 30.
    bool Trigger(bool all);

private:
    // Sets the secondary address for the next transfer; false on ERR.
    bool SelectSecondary(int secondary);
    // One transfer as one exchange on the bus; false, logged, when the bus
    // was not obtained.
    bool Transfer(const BusPort::Attempt& transfer);

    int m_address;
    int m_descriptor;  // -1 when the device could not be opened
    BusPort m_bus;
};
