// What the Remote tests of every transport share: packets as byte strings,
// a payload with one field, and the message boxes shown during a test.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ui/MessageBox.h"
#include "TolkRemote/Packets.h"
#include "TolkRemote/Streamable.h"

namespace remote_testing {

// A complete packet: command word, length word, payload, checksum.
inline std::string PacketBytes(uint16_t command, const std::string& payload = {}) {
    std::string packet;
    auto put16 = [&packet](unsigned value) {
        packet += static_cast<char>(value & 0xFF);
        packet += static_cast<char>((value >> 8) & 0xFF);
    };
    put16(command);
    put16(static_cast<unsigned>(payload.size() + 6));
    packet += payload;
    unsigned sum = 0;
    for (unsigned char c : packet) sum += c;
    put16(sum & 0xFFFF);
    return packet;
}

// Payload fields as bytes: a little-endian u32 or f32, and a counted text
// (u16 text length + 1, the text, a zero byte).
inline std::string Le32(uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}
inline std::string LeFloat(float value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}
inline std::string Counted(const std::string& text) {
    const auto counted = static_cast<uint16_t>(text.size() + 1);
    return std::string(reinterpret_cast<const char*>(&counted), 2) + text + '\0';
}

// A request as Remote builds it: the payload encoded, then completed with
// the command; the packet's bytes.
inline std::string CompletedPacket(Streamable& request, int command) {
    request.EncodeDecode();
    request.CompletePacket(command);
    Stream& stream = request.GetStream();
    return {reinterpret_cast<const char*>(stream.GetBufferPtr()),
            static_cast<size_t>(stream.GetBufferBytes())};
}

// Decodes the bytes of a received `packet` into `reply`, as Remote hands a
// reply over.
inline void ReceivePacket(Streamable& reply, std::string packet) {
    Stream received(0, packet.data(), packet.size(), static_cast<unsigned>(packet.size()));
    reply.Assign(received);
    reply.EncodeDecode();
}

// The empty request of command 21 as every transport sends it.
inline const std::string kCommand21 = std::string("\x15\x00\x06\x00\x1B\x00", 6);

// A payload of one 32-bit number, in either direction.
class NumberPayload : public Streamable {
public:
    explicit NumberPayload(uint32_t value = 0) : m_value(value) {
        AttachOwnBuffer();
        SetCapacity(kBufferSize);
    }
    void EncodeDecode() override { m_stream += m_value; }
    uint32_t Value() const { return m_value; }

private:
    uint32_t m_value;
};

// Collects the message boxes shown while it lives, instead of logging them.
class ShownBoxes {
public:
    ShownBoxes() {
        m_previous = tolk::SetMessageBoxHook([this](const tolk::MessageBoxRequest& box) {
            std::lock_guard lock(m_lock);
            m_boxes.push_back(box);
        });
    }
    ~ShownBoxes() { tolk::SetMessageBoxHook(m_previous); }
    ShownBoxes(const ShownBoxes&) = delete;
    ShownBoxes& operator=(const ShownBoxes&) = delete;

    std::vector<tolk::MessageBoxRequest> Boxes() const {
        std::lock_guard lock(m_lock);
        return m_boxes;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : Boxes()) texts.push_back(box.text);
        return texts;
    }

private:
    mutable std::mutex m_lock;
    std::vector<tolk::MessageBoxRequest> m_boxes;
    tolk::MessageBoxHook m_previous;
};

}  // namespace remote_testing
