// The Ixtal pump model's answers to the service commands of the diagnostics
// program. These packets follow the remote library's layout: a text is a
// 16-bit count of its bytes with the zero byte, the bytes and the zero byte.
#include <optional>

#include "Simulators/ethernet/IxtalPumpModel.h"
#include "Simulators/ethernet/ModelPackets.h"

namespace tolk::sim {

namespace {

constexpr int kSetSerialNumber = 2, kResetPump = 3, kSystemInfo = 6, kPrimeParameters = 20,
              kIdentifyOn = 40, kIdentifyOff = 41, kManualControl = 1000, kPumpDetail = 1001,
              kLeakTestProgress = 1002, kLeakTestResult = 1003, kLifeCounters = 1004,
              kPressureOffsets = 1007;
constexpr uint8_t kIdle = 1, kPriming = 6;
// The manual-control selectors that change the pump.
constexpr int32_t kVentValve = 2, kSolventValve = 3, kPrimeFlowTime = 10, kPrimeStartStop = 11;
// The leak-test texts are fixed fields of this many bytes.
constexpr unsigned kLeakTextBytes = 128;

void PutFixedText(HStream& stream, const std::string& text) {
    std::string bytes = text.substr(0, kLeakTextBytes - 1);
    bytes.resize(kLeakTextBytes, '\0');
    stream.SerializeRawData(reinterpret_cast<unsigned char*>(bytes.data()), kLeakTextBytes);
}

template <typename... Values>
std::string ValuesReply(Values... values) {
    return ReplyPacket(InstrumentModel::kAcknowledge,
                       [&](HStream& stream) { (stream += ... += values); });
}

}  // namespace

std::string IxtalPumpModel::ServiceAnswer(int command, CInstrMsg& request) {
    HStream& in = request.GetStream();
    switch (command) {
        case kSystemInfo:
            return SystemInfo();
        case kSetSerialNumber: {
            std::optional<std::string> serialNumber = TakeCountedText(in);
            if (!serialNumber) return ReplyPacket(kRefused);
            m_serialNumber = *serialNumber;
            return ReplyPacket(kAcknowledge);
        }
        case kResetPump:
            EndRun();
            m_state = kIdle;
            return ReplyPacket(kAcknowledge);
        case kIdentifyOn:
            in += m_identifySeconds;
            return ReplyPacket(in.Failed() ? kRefused : kAcknowledge);
        case kIdentifyOff:
            m_identifySeconds = 0;
            return ReplyPacket(kAcknowledge);
        case kManualControl: {
            ManualControl control;
            in += control.selector;
            for (float& value : control.values) in += value;
            if (in.Failed()) return ReplyPacket(kRefused);
            m_manualControls.push_back(control);
            ApplyManualControl(control);
            return ReplyPacket(kAcknowledge);
        }
        case kPumpDetail:
            return ReplyPacket(kAcknowledge, [&](HStream& out) {
                Detail d = m_detail;
                for (uint8_t& value : d.switches) out += value;
                for (uint8_t& value : d.inputs) out += value;
                for (uint8_t& value : d.buttons) out += value;
                out += d.chartA;
                out += d.chartB;
                out += d.pumpALeft;
                out += d.pumpARight;
                out += d.pumpARipple;
                out += d.pumpBLeft;
                out += d.pumpBRight;
                out += d.pumpBRipple;
            });
        case kPrimeParameters:
            return ValuesReply(m_primeFlow, m_primeMinutes);
        case kLeakTestProgress:
            return ReplyPacket(kAcknowledge, [this](HStream& out) {
                LeakTestProgress p = m_leakProgress;
                out += p.state;
                out += p.leftPressure;
                out += p.rightPressure;
                PutFixedText(out, p.status);
            });
        case kLeakTestResult:
            return ReplyPacket(kAcknowledge, [this](HStream& out) {
                LeakTestResult r = m_leakResult;
                out += r.result;
                out += r.compressedVolume;
                out += r.compressedPercent;
                out += r.decayValid;
                out += r.decayRate;
                out += r.finalPressure;
                out += r.otherMaxPressure;
                out += r.leakValid;
                out += r.leakRate;
                out += r.capacitance;
                PutFixedText(out, r.diagnosis);
            });
        case kLifeCounters:
            return ValuesReply(int32_t{5400}, int32_t{210}, int32_t{830}, int32_t{120000},
                               int32_t{119000}, 812.5f, int32_t{98000}, int32_t{97500}, 640.0f);
        case kPressureOffsets:
            return ValuesReply(0.25f, -0.125f, 0.0f, 0.5f);
        default:
            return {};
    }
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
    return ReplyPacket(kAcknowledge, [this](HStream& out) {
        uint32_t checksum = 0xBEEF1234, word2 = 1;
        out += checksum;
        out += word2;
        PutCountedText(out, "Ixtal Pump");
        PutCountedText(out, "2.10");
        PutCountedText(out, m_serialNumber);
        uint32_t modelId = 0x2A, word7 = 1, word8 = 0, word9 = 0, word10 = 0;
        int32_t flag = 0;
        out += modelId;
        out += word7;
        out += word8;
        out += word9;
        out += word10;
        out += flag;
    });
}

}  // namespace tolk::sim
