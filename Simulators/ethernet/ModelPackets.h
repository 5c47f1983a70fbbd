// The packets of the instrument models: an uploaded request taken apart,
// and a reply built around a payload. A model writes and reads a payload
// from its wire layout with the little-endian values of rpc::WireWriter and
// rpc::WireReader (Platform/rpc/Wire.h), never with a record of the
// pump-system server or of the diagnostics programs, so that a fault in one
// side's layout shows as a disagreement; the texts of the instrument packets
// are the functions below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/rpc/Wire.h"
#include "Simulators/ethernet/EthernetInstrument.h"

namespace tolk::sim {

using rpc::WireReader;
using rpc::WireWriter;

// An uploaded request: its command word (-1 for fewer bytes than a packet)
// and its payload, the bytes between the 4-byte header and the 2-byte
// checksum. Neither the length word nor the checksum is checked.
struct ModelRequest {
    int command = -1;
    std::string payload;
};
ModelRequest ReadRequest(const std::string& packet);

// The reply packet with code `code` around the payload `payload` wrote.
inline std::string ReplyPacket(uint16_t code, const WireWriter& payload = {}) {
    return FramedPacket(code, payload.Bytes());
}

// A text: a 16-bit count of its bytes, the bytes.
void PutText(WireWriter& out, const std::string& text);
std::string TakeText(WireReader& in);
// A counted text, as the diagnostics programs' packets carry it (the remote
// library's layout): a 16-bit count of its bytes with a zero byte, the
// bytes, the zero byte. Taken, it ends at its first zero byte.
void PutCountedText(WireWriter& out, const std::string& text);
std::string TakeCountedText(WireReader& in);
// A text field of `bytes` bytes: the start of the text (at most bytes - 1
// of it), then zero bytes.
void PutFixedText(WireWriter& out, const std::string& text, size_t bytes);

}  // namespace tolk::sim
