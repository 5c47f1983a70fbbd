// The packets of the instrument models: an uploaded request taken apart,
// and a reply built with a payload.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "TolkCommon/packets/InstrMsg.h"

namespace tolk::sim {

// Places the uploaded packet in `message` for decoding (cut to the
// message's buffer); its command word, or -1 for fewer bytes than a packet.
int ReadRequest(const std::string& packet, CInstrMsg& message);

// The reply packet with code `code` around the payload `encode` writes.
std::string ReplyPacket(uint16_t code, const std::function<void(HStream&)>& encode = {});

}  // namespace tolk::sim
