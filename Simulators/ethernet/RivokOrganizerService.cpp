// The Rivok organizer model's answers to the commands of the diagnostics
// program, written from their wire layouts. These packets follow the remote
// library's layout: a text is counted with its zero byte (PutCountedText).
#include "Simulators/ethernet/ModelPackets.h"
#include "Simulators/ethernet/RivokOrganizerModel.h"

namespace tolk::sim {

namespace {

constexpr int kResetMethod = 12, kInstrumentInfo = 20, kToggleAnalyticalPrep = 1000,
              kNextColumn = 1001, kToggle1 = 1002, kToggle2 = 1003, kToggle7 = 1008, kInfo2 = 1009,
              kValveStatistics = 1010;
constexpr uint32_t kRegeneration = 11;
constexpr int kAnalyticalPrep = 0, kColumnSelector = 1, kColumnSelection = 2;

// Between positions 1 and 2.
uint32_t Toggled(uint32_t position) {
    return position == 1 ? 2 : 1;
}

}  // namespace

std::string RivokOrganizerModel::ServiceAnswer(int command, WireReader& in) {
    const ServiceValues& v = m_service;
    switch (command) {
        case kResetMethod:
            EndRun();
            m_status.m_state = kIdle;
            return ReplyPacket(kAcknowledge);
        case kInstrumentInfo: {
            // Reserved (u8), serial number (counted text), valve types 1 to 3
            // (u32 each).
            WireWriter out;
            out.UInt8(0);
            PutCountedText(out, v.serialNumber);
            for (uint32_t type : v.valveTypes) out.UInt32(type);
            return ReplyPacket(kAcknowledge, out);
        }
        case kInfo2: {
            // Reserved (u8), firmware version (counted text), checksum (u32).
            WireWriter out;
            out.UInt8(0);
            PutCountedText(out, v.firmwareVersion);
            out.UInt32(v.checksum);
            return ReplyPacket(kAcknowledge, out);
        }
        case kValveStatistics: {
            // Reserved (u8), power-on minutes (u32), then cycles and errors
            // (u32 each) of valves 1 to 3.
            WireWriter out;
            out.UInt8(0);
            out.UInt32(v.powerOnMinutes);
            for (int valve : {kAnalyticalPrep, kColumnSelector, kColumnSelection}) {
                out.UInt32(v.cycles[valve]);
                out.UInt32(v.errors[valve]);
            }
            return ReplyPacket(kAcknowledge, out);
        }
        case kSetSerialNumber: {
            std::string serialNumber = TakeCountedText(in);
            if (!in.Ok()) return ReplyPacket(kRefused);
            m_service.serialNumber = serialNumber;
            return ReplyPacket(kAcknowledge);
        }
        case kIdentifyOn:
            m_identifySeconds = in.UInt32();
            return ReplyPacket(!in.Ok() ? kRefused : kAcknowledge);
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
