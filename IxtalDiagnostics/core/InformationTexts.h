// What the information dialogs show of their replies, and the reading
// pattern they share: a fresh reply packet for each opening, read through
// the mailbox, and the dialog's fields filled once the read has been served
// without failure (a failed read leaves them at "---").
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "IxtalDiagnostics/core/CommandMailbox.h"
#include "IxtalDiagnostics/core/DiagPackets.h"

namespace ixtal {

// Life Counters: power-on time, gradient starts, vent valve cycles, pump A
// right and left head cycles and delivered volume, the same of pump B.
std::array<std::string, 9> LifeCounterTexts(const LifeCountersPacket& counters);
// Pressure Transducers Offsets in mV: pump A left, A right, B left, B right.
std::array<std::string, 4> PressureOffsetTexts(const PressureOffsetsPacket& offsets);
// System Information: serial number, software version, checksum.
std::array<std::string, 3> SystemInfoTexts(const SystemInfoPacket& info);

// Reads `command` into a new Packet; `fill` gets it once the read has been
// served, unless it failed (window thread in the program).
template <typename Packet>
void ReadForDialog(CommandMailbox& mailbox, int command, std::function<void(const Packet&)> fill) {
    auto reply = std::make_shared<Packet>();
    mailbox.ReceiveRequest(command, reply, [reply, fill = std::move(fill)](bool failed) {
        if (!failed) fill(*reply);
    });
}

}  // namespace ixtal
