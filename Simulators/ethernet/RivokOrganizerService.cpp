// The Rivok organizer model's answers to the commands of the diagnostics
// program. These packets follow the remote library's layout: a text is a
// 16-bit count of its bytes with the zero byte, the bytes and the zero byte.
#include <optional>

#include "Simulators/ethernet/ModelPackets.h"
#include "Simulators/ethernet/RivokOrganizerModel.h"

namespace tolk::sim {

namespace {

constexpr int kSetSerialNumber = 2, kResetMethod = 12, kInstrumentInfo = 20, kIdentifyOn = 40,
              kIdentifyOff = 41, kToggleAnalyticalPrep = 1000, kNextColumn = 1001, kToggle1 = 1002,
              kToggle2 = 1003, kToggle7 = 1008, kInfo2 = 1009, kValveStatistics = 1010;
constexpr uint32_t kIdle = 1;
constexpr uint32_t kRegeneration = 11;
constexpr int kAnalyticalPrep = 0, kColumnSelector = 1, kColumnSelection = 2;

// Between positions 1 and 2.
uint32_t Toggled(uint32_t position) {
    return position == 1 ? 2 : 1;
}

}  // namespace

std::string RivokOrganizerModel::ServiceAnswer(int command, CInstrMsg& request) {
    HStream& in = request.GetStream();
    const ServiceValues& v = m_service;
    switch (command) {
        case kResetMethod:
            EndRun();
            m_status.m_state = kIdle;
            return ReplyPacket(kAcknowledge);
        case kInstrumentInfo:
            return ReplyPacket(kAcknowledge, [&](HStream& out) {
                uint8_t reserved = 0;
                out += reserved;
                PutCountedText(out, v.serialNumber);
                ServiceValues values = v;
                for (uint32_t& type : values.valveTypes) out += type;
            });
        case kInfo2:
            return ReplyPacket(kAcknowledge, [&](HStream& out) {
                uint8_t reserved = 0;
                uint32_t checksum = v.checksum;
                out += reserved;
                PutCountedText(out, v.firmwareVersion);
                out += checksum;
            });
        case kValveStatistics:
            return ReplyPacket(kAcknowledge, [&](HStream& out) {
                uint8_t reserved = 0;
                ServiceValues values = v;
                out += reserved;
                out += values.powerOnMinutes;
                for (int valve : {kAnalyticalPrep, kColumnSelector, kColumnSelection}) {
                    out += values.cycles[valve];
                    out += values.errors[valve];
                }
            });
        case kSetSerialNumber: {
            std::optional<std::string> serialNumber = TakeCountedText(in);
            if (!serialNumber) return ReplyPacket(kRefused);
            m_service.serialNumber = *serialNumber;
            return ReplyPacket(kAcknowledge);
        }
        case kIdentifyOn:
            in += m_identifySeconds;
            return ReplyPacket(in.Failed() ? kRefused : kAcknowledge);
        case kIdentifyOff:
            m_identifySeconds = 0;
            return ReplyPacket(kAcknowledge);
        default:
            if (command < kToggleAnalyticalPrep || command > kToggle7) return {};
            Toggle(command);
            return ReplyPacket(kAcknowledge);
    }
}

void RivokOrganizerModel::Toggle(int command) {
    uint32_t* valves = m_status.m_valve;
    switch (command) {
        case kToggleAnalyticalPrep:
            valves[kAnalyticalPrep] = Toggled(valves[kAnalyticalPrep]);
            ++m_service.cycles[kAnalyticalPrep];
            return;
        case kNextColumn: {
            const uint32_t type = m_service.valveTypes[kColumnSelector];
            const uint32_t positions = type >= 1 && type < kRegeneration ? type : 2;
            valves[kColumnSelector] = valves[kColumnSelector] % positions + 1;
            ++m_service.cycles[kColumnSelector];
            return;
        }
        case kToggle1:
            valves[kColumnSelection] = Toggled(valves[kColumnSelection]);
            ++m_service.cycles[kColumnSelection];
            return;
        default: {
            uint32_t& state = m_status.m_switch[command - kToggle2];
            state = state == 0 ? 1 : 0;
        }
    }
}

}  // namespace tolk::sim
