/*
 * Fixes the wire layout of each payload of the exchanges. A single EncodeDecode per packet serves
 * as the layout, passing the fields to the stream one after another, and the flag given to the
 * base class tells a request from a reply. The order of the statements is therefore the wire
 * format, and moving one shifts the fields behind it.
 */
#include "RivokDiagnostics/core/RivokPackets.h"

#include <utility>

namespace rivok {

namespace {
constexpr bool kRequest = false;
constexpr bool kReply = true;
}  // namespace

RivokPacket::RivokPacket(bool reply) : DiagPacket(reply, kCapacity) {}

void RivokPacket::EncodeDecode() {
    RivokStatus& s = m_status;
    // The fields add up to 1 + 4 + 4 + 1 + 24 + 4 + 4 + 4 = 46 bytes, which is kPayloadBytes.
    m_stream += s.reserved;
    m_stream += s.state;
    m_stream += s.runTime;
    m_stream += s.errors;
    for (uint32_t& value : s.switches) m_stream += value;
    m_stream += s.analyticalPrep;
    m_stream += s.columnSelector;
    m_stream += s.columnSelection;
}

RivokInfoPacket::RivokInfoPacket() : DiagPacket(kReply, kCapacity) {}

void RivokInfoPacket::EncodeDecode() {
    m_stream += m_reserved;
    m_stream += m_serialNumber;
    for (uint32_t& type : m_valveTypes) m_stream += type;
}

RivokInfo2Packet::RivokInfo2Packet() : DiagPacket(kReply, kCapacity) {}

void RivokInfo2Packet::EncodeDecode() {
    m_stream += m_reserved;
    m_stream += m_firmwareVersion;
    m_stream += m_checksum;
}

ValveStatisticsPacket::ValveStatisticsPacket() : DiagPacket(kReply, kCapacity) {}

void ValveStatisticsPacket::EncodeDecode() {
    // One byte and seven 32-bit words make 29 bytes. The two column selector words are not shown
    // but must still be read, or the regeneration values would come from the wrong place.
    m_stream += m_reserved;
    m_stream += m_powerOnMinutes;
    m_stream += m_analyticalPrepCycles;
    m_stream += m_analyticalPrepErrors;
    m_stream += m_columnSelectorCycles;
    m_stream += m_columnSelectorErrors;
    m_stream += m_regenerationCycles;
    m_stream += m_regenerationErrors;
}

RivokAlarmPacket::RivokAlarmPacket() : DiagPacket(kReply, kCapacity) {}

void RivokAlarmPacket::EncodeDecode() {
    // Level 1, length word 2, 80 characters and a zero byte come to 84 bytes, exactly the
    // capacity.
    m_stream += m_level;
    m_stream += m_text;
}

RivokIdentifyPacket::RivokIdentifyPacket(uint32_t seconds)
    : DiagPacket(kRequest, kCapacity), m_seconds(seconds) {}

void RivokIdentifyPacket::EncodeDecode() {
    m_stream += m_seconds;
}

RivokSerialNumberPacket::RivokSerialNumberPacket(std::string serialNumber)
    : DiagPacket(kRequest, kCapacity), m_serialNumber(std::move(serialNumber)) {}

// The size passed includes the zero byte that std::string keeps behind its text. A text of 117
// characters takes 2 + 117 + 1 = 120 bytes and just fits.
void RivokSerialNumberPacket::EncodeDecode() {
    // Encoding only: the text up to its end (or a zero byte in it).
    m_stream.StrOperator(m_serialNumber.data(), m_serialNumber.size() + 1);
}

}  // namespace rivok
