// The packets of the instrument models: an uploaded request taken apart,
// and a reply built with a payload.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "TolkCommon/packets/InstrMsg.h"

namespace tolk::sim {

// Places the uploaded packet in `message` for decoding (cut to the
// message's buffer); its command word, or -1 for fewer bytes than a packet.
int ReadRequest(const std::string& packet, CInstrMsg& message);

// The reply packet with code `code` around the payload `encode` writes.
std::string ReplyPacket(uint16_t code, const std::function<void(HStream&)>& encode = {});

// A text as the diagnostics programs' packets carry it (the remote
// library's layout): a 16-bit count of its bytes with the zero byte, the
// bytes and the zero byte.
void PutCountedText(HStream& stream, const std::string& text);
// The text up to its first zero byte; none when the count runs past the
// bytes received.
std::optional<std::string> TakeCountedText(HStream& stream);

}  // namespace tolk::sim
