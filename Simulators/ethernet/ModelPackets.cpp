#include "Simulators/ethernet/ModelPackets.h"

#include <algorithm>
#include <cstring>

namespace tolk::sim {

namespace {
constexpr size_t kEmptyPacketBytes = 6;
}

int ReadRequest(const std::string& packet, CInstrMsg& message) {
    message.Reset();
    message.SetIsEncoding(false);
    HStream& stream = message.GetStream();
    const size_t bytes = std::min<size_t>(packet.size(), stream.Capacity());
    std::memcpy(stream.GetBufferPtr(), packet.data(), bytes);
    stream.InterpretPacket(static_cast<unsigned int>(bytes));
    if (bytes < kEmptyPacketBytes) return -1;
    return stream.GetErrorCode();
}

std::string ReplyPacket(uint16_t code, const std::function<void(HStream&)>& encode) {
    CInstrMsg reply;
    if (encode) encode(reply.GetStream());
    reply.BuildRequest(code);
    return {reinterpret_cast<const char*>(reply.GetBufferPtr()),
            static_cast<size_t>(reply.GetBufferByteCount())};
}

void PutCountedText(HStream& stream, const std::string& text) {
    auto counted = static_cast<uint16_t>(text.size() + 1);
    std::string bytes = text + '\0';
    stream += counted;
    stream.SerializeRawData(reinterpret_cast<unsigned char*>(bytes.data()), counted);
}

std::optional<std::string> TakeCountedText(HStream& stream) {
    uint16_t counted = 0;
    stream += counted;
    std::string bytes(counted, '\0');
    stream.SerializeRawData(reinterpret_cast<unsigned char*>(bytes.data()), counted);
    if (stream.Failed()) return std::nullopt;
    return bytes.substr(0, bytes.find('\0'));
}

}  // namespace tolk::sim
