// The Ixtal pump model's answers to the service commands of the diagnostics
// program, written from their wire layouts. These packets follow the remote
// library's layout: a text is counted with its zero byte (PutCountedText); a
// leak-test text is a fixed field.
#include <initializer_list>

#include "Simulators/ethernet/IxtalPumpModel.h"
#include "Simulators/ethernet/ModelPackets.h"

namespace tolk::sim {

namespace {

constexpr int kResetPump = 3, kSystemInfo = 6, kPrimeParameters = 20, kManualControl = 1000,
              kPumpDetail = 1001, kLeakTestProgress = 1002, kLeakTestResult = 1003,
              kLifeCounters = 1004, kPressureOffsets = 1007;
constexpr uint8_t kPriming = 6;
// The manual-control selectors that change the pump.
constexpr int32_t kVentValve = 2, kSolventValve = 3, kPrimeFlowTime = 10, kPrimeStartStop = 11;
// The leak-test texts are fixed fields of this many bytes.
constexpr size_t kLeakTextBytes = 128;

// The acknowledgement with `values` (f32 each).
std::string FloatsReply(std::initializer_list<float> values) {
    WireWriter out;
    for (float value : values) out.Float(value);
    return ReplyPacket(InstrumentModel::kAcknowledge, out);
}

}  // namespace

std::string IxtalPumpModel::ServiceAnswer(int command, WireReader& in) {
    switch (command) {
        case kSystemInfo:
            return SystemInfo();
        case kSetSerialNumber: {
            std::string serialNumber = TakeCountedText(in);
            if (!in.Ok()) return ReplyPacket(kRefused);
            m_serialNumber = serialNumber;
            return ReplyPacket(kAcknowledge);
        }
        case kResetPump:
            EndRun();
            m_state = kIdle;
            return ReplyPacket(kAcknowledge);
        case kIdentifyOn:
            m_identifySeconds = in.UInt32();
            return ReplyPacket(!in.Ok() ? kRefused : kAcknowledge);
        case kIdentifyOff:
            m_identifySeconds = 0;
            return ReplyPacket(kAcknowledge);
        case kManualControl: {
            // Selector (i32), three values (f32 each).
            ManualControl control;
            control.selector = in.Int32();
            for (float& value : control.values) value = in.Float();
            if (!in.Ok()) return ReplyPacket(kRefused);
            m_manualControls.push_back(control);
            ApplyManualControl(control);
            return ReplyPacket(kAcknowledge);
        }
        case kPumpDetail:
            return ReplyPacket(kAcknowledge, DetailPayload());
        case kPrimeParameters:
            return FloatsReply({m_primeFlow, m_primeMinutes});
        case kLeakTestProgress: {
            // State (i32), left and right pressure (f32 each), status text.
            WireWriter out;
            out.Int32(m_leakProgress.state);
            out.Float(m_leakProgress.leftPressure);
            out.Float(m_leakProgress.rightPressure);
            PutFixedText(out, m_leakProgress.status, kLeakTextBytes);
            return ReplyPacket(kAcknowledge, out);
        }
        case kLeakTestResult:
            return ReplyPacket(kAcknowledge, LeakTestResultPayload());
        case kLifeCounters: {
            // Power-on minutes, gradient starts, vent valve cycles, pump A
            // right and left cycles (i32 each), pump A litres (f32), pump B
            // right and left cycles (i32 each), pump B litres (f32).
            WireWriter out;
            for (int32_t count : {5400, 210, 830, 120000, 119000}) out.Int32(count);
            out.Float(812.5f);
            for (int32_t count : {98000, 97500}) out.Int32(count);
            out.Float(640.0f);
            return ReplyPacket(kAcknowledge, out);
        }
        case kPressureOffsets:
            // Pump A left, right, pump B left, right (f32 each, volts).
            return FloatsReply({0.25f, -0.125f, 0.0f, 0.5f});
        default:
            return {};
    }
}

WireWriter IxtalPumpModel::DetailPayload() const {
    // 36 bytes: switches 1 to 4, inputs 1 to 4, front-panel buttons 1 and 2,
    // chart sources A and B (u8 each) at 0 to 11; pump A left and right
    // transducers (f32 each) at 12, its ripple (u32) at 20; pump B the same
    // at 24 to 35.
    const Detail& d = m_detail;
    WireWriter out;
    for (const auto* bytes : {&d.switches, &d.inputs})
        for (uint8_t byte : *bytes) out.UInt8(byte);
    for (uint8_t byte : {d.buttons[0], d.buttons[1], d.chartA, d.chartB}) out.UInt8(byte);
    out.Float(d.pumpALeft);
    out.Float(d.pumpARight);
    out.UInt32(d.pumpARipple);
    out.Float(d.pumpBLeft);
    out.Float(d.pumpBRight);
    out.UInt32(d.pumpBRipple);
    return out;
}

WireWriter IxtalPumpModel::LeakTestResultPayload() const {
    // Result (i32); compressed volume and percent (f32 each); decay valid
    // (i32); decay rate, final pressure, the other side's maximum pressure
    // (f32 each); leak valid (i32); leak rate, capacitance (f32 each); the
    // diagnosis text.
    const LeakTestResult& r = m_leakResult;
    WireWriter out;
    out.Int32(r.result);
    out.Float(r.compressedVolume);
    out.Float(r.compressedPercent);
    out.Int32(r.decayValid);
    for (float value : {r.decayRate, r.finalPressure, r.otherMaxPressure}) out.Float(value);
    out.Int32(r.leakValid);
    out.Float(r.leakRate);
    out.Float(r.capacitance);
    PutFixedText(out, r.diagnosis, kLeakTextBytes);
    return out;
}

void IxtalPumpModel::ApplyManualControl(const ManualControl& control) {
    const float* v = control.values;
    switch (control.selector) {
        case kVentValve:
            if (v[0] >= 0 && v[0] <= 2) m_ventValve = static_cast<uint8_t>(v[0]);
            break;
        case kSolventValve:
            if (v[0] != 1 && v[0] != 2) break;
            (v[1] == 2 ? m_method.m_flowSourceB : m_method.m_flowSourceA) =
                static_cast<uint8_t>(v[0]);
            break;
        case kPrimeFlowTime:
            m_primeFlow = v[0];
            m_primeMinutes = v[1];
            break;
        case kPrimeStartStop:
            m_state = m_state == kPriming ? kIdle : kPriming;
            break;
        default:
            break;
    }
}

std::string IxtalPumpModel::SystemInfo() {
    // Checksum, word 2 (u32 each); product name, software version, serial
    // number (counted texts); model id, words 7 to 10 (u32 each), flag (i32).
    WireWriter out;
    out.UInt32(0xBEEF1234);
    out.UInt32(1);
    for (const std::string& text : {std::string("Ixtal Pump"), std::string("2.10"), m_serialNumber})
        PutCountedText(out, text);
    for (uint32_t word : {0x2Au, 1u, 0u, 0u, 0u}) out.UInt32(word);
    out.Int32(0);
    return ReplyPacket(kAcknowledge, out);
}

}  // namespace tolk::sim
