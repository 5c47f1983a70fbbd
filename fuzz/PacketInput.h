// A fuzz input's next bytes as a received packet of the instrument
// protocol: copied into the stream's buffer (at most its capacity) and
// interpreted for decoding, as a connection does with a reply. Answers
// how many bytes were received.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>

#include "TolkCommon/packets/HStream.h"
#include "fuzz/FuzzInput.h"

namespace tolk::fuzz {

inline size_t ReceivePacket(FuzzInput& input, HStream& stream) {
    const std::span<const uint8_t> packet = input.Take(stream.Capacity());
    if (!packet.empty()) std::memcpy(stream.GetBufferPtr(), packet.data(), packet.size());
    stream.SetIsEncoding(false);
    stream.InterpretPacket(static_cast<unsigned int>(packet.size()));
    return packet.size();
}

}  // namespace tolk::fuzz
