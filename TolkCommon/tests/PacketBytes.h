// Byte-level helpers for tests of packets and records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "TolkCommon/packets/HStream.h"

namespace tolk::testing {

using Bytes = std::vector<uint8_t>;

// The packet built in the stream: GetBufferBytes() bytes from its start.
inline Bytes PacketOf(HStream& stream) {
    const uint8_t* start = stream.GetBufferPtr();
    return Bytes(start, start + stream.GetBufferBytes());
}

// The payload bytes encoded so far.
inline Bytes PayloadOf(HStream& stream) {
    const uint8_t* start = stream.GetDataPtr();
    return Bytes(start, start + stream.BytesEncoded());
}

// Places `packet` in the stream as a received reply and prepares it for
// decoding.
inline void Receive(HStream& stream, const Bytes& packet) {
    std::memcpy(stream.GetBufferPtr(), packet.data(), packet.size());
    stream.SetIsEncoding(false);
    stream.InterpretPacket(static_cast<unsigned int>(packet.size()));
}

// A reply packet with reply code 0 around `payload` (length word filled in,
// checksum left 0: the stream does not verify it).
inline Bytes ReplyWith(const Bytes& payload) {
    Bytes packet(payload.size() + 6, 0);
    packet[2] = static_cast<uint8_t>(packet.size());
    packet[3] = static_cast<uint8_t>(packet.size() >> 8);
    std::copy(payload.begin(), payload.end(), packet.begin() + 4);
    return packet;
}

// Little-endian pieces for building payloads.
inline void Append(Bytes& to, std::initializer_list<uint8_t> bytes) {
    to.insert(to.end(), bytes);
}
inline void AppendU16(Bytes& to, uint16_t value) {
    to.push_back(static_cast<uint8_t>(value));
    to.push_back(static_cast<uint8_t>(value >> 8));
}
inline void AppendU32(Bytes& to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void AppendFloat(Bytes& to, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    AppendU32(to, bits);
}
inline void AppendText(Bytes& to, const std::string& text) {
    to.push_back(static_cast<uint8_t>(text.size()));
    to.push_back(static_cast<uint8_t>(text.size() >> 8));
    to.insert(to.end(), text.begin(), text.end());
}

}  // namespace tolk::testing
