/*
 * Splits request packets and moves texts to and from the wire; the counted forms add or cut the
 * zero byte around PutText and TakeText.
 */
#include "Simulators/ethernet/ModelPackets.h"

namespace tolk::sim {

namespace {
constexpr size_t kHeaderBytes = 4, kChecksumBytes = 2;
}

ModelRequest ReadRequest(const std::string& packet) {
    // With fewer than 6 bytes the payload length below would wrap around.
    if (packet.size() < kHeaderBytes + kChecksumBytes) return {};
    const auto byte = [&packet](size_t i) { return static_cast<uint8_t>(packet[i]); };
    return {byte(0) | byte(1) << 8,
            packet.substr(kHeaderBytes, packet.size() - kHeaderBytes - kChecksumBytes)};
}

void PutText(WireWriter& out, const std::string& text) {
    out.UInt16(static_cast<uint16_t>(text.size()));
    out.Raw(text);
}

std::string TakeText(WireReader& in) {
    const uint16_t count = in.UInt16();
    std::string text;
    // A count larger than the payload ends at the first failed read.
    for (uint16_t i = 0; i < count && in.Ok(); ++i) text += static_cast<char>(in.UInt8());
    return in.Ok() ? text : std::string();
}

void PutCountedText(WireWriter& out, const std::string& text) {
    PutText(out, text + '\0');
}

std::string TakeCountedText(WireReader& in) {
    const std::string text = TakeText(in);
    return text.substr(0, text.find('\0'));
}

void PutFixedText(WireWriter& out, const std::string& text, size_t bytes) {
    // For 128 bytes at most 127 of the text are kept, so a zero byte ends the field.
    std::string field = text.substr(0, bytes > 0 ? bytes - 1 : 0);
    field.resize(bytes, '\0');
    out.Raw(field);
}

}  // namespace tolk::sim
