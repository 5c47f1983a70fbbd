/*
 * Supplies small payloads whose constructors fix direction, buffer and capacity, leaving
 * EncodeDecode to move only the members.
 */
#include "TolkRemote/Packets.h"

#include <algorithm>
#include <cstring>

#include "Platform/text/Utf.h"

EmptyPacket::EmptyPacket(int decoding) {
    SetDecoding(decoding);
    AttachOwnBuffer();
    // The capacity stays at the bare header and checksum: no payload.
}

RawDataPacket::RawDataPacket(int decoding) {
    SetDecoding(decoding);
    AttachOwnBuffer();
    SetCapacity(kBufferSize);
}

void RawDataPacket::EncodeDecode() {
    // The count drives both directions, so SetCount must come before a decode; at the initial 0 no
    // bytes are taken.
    m_stream.StrNOperator(reinterpret_cast<char*>(m_data), m_count);
}

void RawDataPacket::SetData(const void* data, size_t count) {
    // Limited before it is narrowed to 16 bits: 70000 becomes 10000, where a bare cast would give
    // 4464.
    m_count = static_cast<unsigned short>(std::min(count, kDataSize));
    std::memcpy(m_data, data, m_count);
}

void RawDataPacket::SetCount(unsigned short count) {
    m_count = static_cast<unsigned short>(std::min<size_t>(count, kDataSize));
}

SerialNumberPacket::SerialNumberPacket(const char* serialNumber) {
    SetDecoding(0);
    AttachOwnBuffer();
    SetCapacity(kBufferSize);
    tolk::CopyText(m_serialNumber, serialNumber);
}

void SerialNumberPacket::EncodeDecode() {
    m_stream += m_serialNumber;
}

VisualIdentifyPacket::VisualIdentifyPacket(bool enable, uint32_t seconds)
    : m_enable(enable), m_seconds(seconds) {
    SetDecoding(0);
    AttachOwnBuffer();
    SetCapacity(kBufferSize);
}

void VisualIdentifyPacket::EncodeDecode() {
    // Without the flag nothing is encoded, and the frame is just its 6 bytes of header and
    // checksum.
    if (m_enable) m_stream += m_seconds;
}
