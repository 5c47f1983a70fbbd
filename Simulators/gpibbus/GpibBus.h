// The simulated IEEE-488 bus: the device models by primary address, and the
// handling of one request of a bus client. With a trace, every write, read
// and trigger that reaches a device is written to it (TransferTrace.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/gpib/BusProtocol.h"
#include "Simulators/gpibbus/BusDevice.h"
#include "Simulators/trace/TransferTrace.h"

namespace tolk::sim {

class GpibBus {
public:
    // Puts `device` at `primary` (1..30), replacing any device there.
    void Attach(int primary, std::shared_ptr<BusDevice> device);
    void Detach(int primary);
    // Writes every transfer from now on to `trace` (null: none).
    void SetTrace(std::shared_ptr<TransferTrace> trace);

    // Carries out one client request; requests are handled one at a time,
    // as the bus carries one transfer at a time.
    gpibwire::Reply Handle(const gpibwire::Request& request);

    // Device descriptors that clients opened and have not given back.
    int OpenDevices() const;
    // The requests of kind `op` handled so far.
    uint64_t Handled(gpibwire::Op op) const;

private:
    struct Slot {
        std::shared_ptr<BusDevice> device;
        // What is left of the device's last answer after a short read.
        std::string pending;
    };

    Slot* Find(int primary, int secondary);
    gpibwire::Reply Read(Slot& slot, int secondary, uint32_t count);
    gpibwire::Reply Listen(int primary, int secondary);
    gpibwire::Reply Trigger(const std::vector<uint8_t>& addresses);
    void Trace(int primary, int secondary, TransferTrace::Direction direction,
               std::string_view bytes);

    mutable std::mutex m_lock;
    std::map<int, Slot> m_slots;
    int m_openDevices = 0;
    std::array<uint64_t, 256> m_handled{};
    std::shared_ptr<TransferTrace> m_trace;
};

}  // namespace tolk::sim
