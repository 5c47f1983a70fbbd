/*
 * Turns the diagnostics packets into wire bytes and back. A constructor tells the base whether the
 * packet is a request or a reply and how many payload bytes it may hold; EncodeDecode then runs
 * the fields through m_stream. The order of those lines is the wire layout, so moving, adding or
 * retyping one shifts whatever follows and must agree with the pump and with kCapacity.
 */
#include "IxtalDiagnostics/core/DiagPackets.h"

#include "Platform/text/Utf.h"

namespace ixtal {

namespace {

constexpr bool kRequest = false;
constexpr bool kReply = true;

// A fixed text of kLeakTextBytes raw bytes; the byte after it stays zero.
void MoveLeakText(Stream& stream, char (&text)[kLeakTextBytes + 1]) {
    // The 128 raw bytes may hold no zero at all, so the terminator goes into the extra 129th byte,
    // where it cannot cut off text.
    stream.StrNOperator(text, kLeakTextBytes);
    text[kLeakTextBytes] = '\0';
}

}  // namespace

ManualControlPacket::ManualControlPacket(int32_t selector, float value1, float value2, float value3)
    : DiagPacket(kRequest, kCapacity),
      m_selector(selector),
      m_value1(value1),
      m_value2(value2),
      m_value3(value3) {}

void ManualControlPacket::EncodeDecode() {
    m_stream += m_selector;
    m_stream += m_value1;
    m_stream += m_value2;
    m_stream += m_value3;
}

IdentifyPacket::IdentifyPacket(uint32_t seconds)
    : DiagPacket(kRequest, kCapacity), m_seconds(seconds) {}

void IdentifyPacket::EncodeDecode() {
    m_stream += m_seconds;
}

SerialNumberPacket::SerialNumberPacket(const char* serialNumber) : DiagPacket(kRequest, kCapacity) {
    // The member has room for more than the wire takes: 81 characters need 2 + 81 + 1 = 84 bytes
    // and just fit, while 82 need 85 and overflow the capacity.
    tolk::CopyText(m_serialNumber, serialNumber);
}

void SerialNumberPacket::EncodeDecode() {
    m_stream += m_serialNumber;
}

PumpStatusPacket::PumpStatusPacket() : DiagPacket(kReply, kCapacity) {}

// Fields move singly because the wire has no padding: flow starts at byte 2, right after two
// single bytes. The total is 2 + 5 * 4 + 3 = 25 bytes, within the capacity of 28.
void PumpStatusPacket::EncodeDecode() {
    PumpStatus& s = m_status;
    m_stream += s.state;
    m_stream += s.remoteAlarms;
    m_stream += s.flow;
    m_stream += s.compositionA;
    m_stream += s.compositionB;
    m_stream += s.runTime;
    m_stream += s.pressure;
    m_stream += s.solventA;
    m_stream += s.solventB;
    m_stream += s.ventValve;
}

PumpDetailPacket::PumpDetailPacket() : DiagPacket(kReply, kCapacity) {}

// Twelve single bytes come first, then six 4-byte values: 12 + 24 = 36, exactly the capacity.
void PumpDetailPacket::EncodeDecode() {
    PumpDetail& d = m_detail;
    for (uint8_t& value : d.switches) m_stream += value;
    for (uint8_t& value : d.inputs) m_stream += value;
    for (uint8_t& value : d.buttons) m_stream += value;
    m_stream += d.chartA;
    m_stream += d.chartB;
    m_stream += d.pumpALeft;
    m_stream += d.pumpARight;
    m_stream += d.pumpARipple;
    m_stream += d.pumpBLeft;
    m_stream += d.pumpBRight;
    m_stream += d.pumpBRipple;
}

SystemInfoPacket::SystemInfoPacket() : DiagPacket(kReply, kCapacity) {}

void SystemInfoPacket::EncodeDecode() {
    MoveFlashHeader(m_stream, m_info);
}

PrimeParametersPacket::PrimeParametersPacket() : DiagPacket(kReply, kCapacity) {}

void PrimeParametersPacket::EncodeDecode() {
    m_stream += m_flow;
    m_stream += m_time;
}

LifeCountersPacket::LifeCountersPacket() : DiagPacket(kReply, kCapacity) {}

// The right head precedes the left here, unlike in the detail and offset packets; swapping them
// would still decode, but under the wrong names.
void LifeCountersPacket::EncodeDecode() {
    m_stream += m_powerOnMinutes;
    m_stream += m_gradientStarts;
    m_stream += m_ventValveCycles;
    m_stream += m_pumpARightCycles;
    m_stream += m_pumpALeftCycles;
    m_stream += m_pumpALitres;
    m_stream += m_pumpBRightCycles;
    m_stream += m_pumpBLeftCycles;
    m_stream += m_pumpBLitres;
}

PressureOffsetsPacket::PressureOffsetsPacket() : DiagPacket(kReply, kCapacity) {}

void PressureOffsetsPacket::EncodeDecode() {
    m_stream += m_pumpALeft;
    m_stream += m_pumpARight;
    m_stream += m_pumpBLeft;
    m_stream += m_pumpBRight;
}

LeakTestProgressPacket::LeakTestProgressPacket() : DiagPacket(kReply, kCapacity) {}

void LeakTestProgressPacket::EncodeDecode() {
    m_stream += m_state;
    m_stream += m_leftPressure;
    m_stream += m_rightPressure;
    MoveLeakText(m_stream, m_status);
}

LeakTestResultPacket::LeakTestResultPacket() : DiagPacket(kReply, kCapacity) {}

// Values move whether or not their valid flags are set, which keeps the text at byte 40: ten
// 4-byte fields, then 128 bytes, make 168.
void LeakTestResultPacket::EncodeDecode() {
    m_stream += m_result;
    m_stream += m_compressedVolume;
    m_stream += m_compressedPercent;
    m_stream += m_decayValid;
    m_stream += m_decayRate;
    m_stream += m_finalPressure;
    m_stream += m_otherMaxPressure;
    m_stream += m_leakValid;
    m_stream += m_leakRate;
    m_stream += m_capacitance;
    MoveLeakText(m_stream, m_diagnosis);
}

}  // namespace ixtal
