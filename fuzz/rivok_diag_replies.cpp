// The Rivok organizer's replies as the diagnostics program reads them: the
// reply bytes as Remote hands them over (a decoding Stream over at most
// 10000 bytes received, cut to the packet's 2000-byte buffer), decoded into
// the packet of one read command, and its codes looked up in the program's
// text tables.
//
// Input: one byte that picks the reply packet, then the packet as received
// (header, payload, checksum).

#include "RivokDiagnostics/core/CodeTables.h"
#include "RivokDiagnostics/core/RivokPackets.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/RemoteReply.h"

namespace {

using namespace rivok;
using tolk::fuzz::CheckTextInField;
using tolk::fuzz::FuzzInput;
using tolk::fuzz::RemoteReply;

void CheckStatus(const RivokStatus& status) {
    StateText(status.state);
    AnalyticalPrepText(status.analyticalPrep);
    ColumnSelectionText(status.columnSelection);
    for (uint32_t value : status.switches) SwitchText(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t kind = input.Choice(5);
    RemoteReply reply(input);
    auto decode = [&](DiagPacket& packet) { reply.DecodeInto(packet); };
    switch (kind) {
        case 0: {
            RivokPacket packet(true);
            decode(packet);
            CheckStatus(packet.m_status);
            break;
        }
        case 1: {
            RivokInfoPacket packet;
            decode(packet);
            CheckTextInField(packet.m_serialNumber);
            for (uint32_t type : packet.m_valveTypes) ValveTypeText(type);
            break;
        }
        case 2: {
            RivokInfo2Packet packet;
            decode(packet);
            CheckTextInField(packet.m_firmwareVersion);
            break;
        }
        case 3: {
            RivokAlarmPacket packet;
            decode(packet);
            CheckTextInField(packet.m_text);
            AlarmLevelText(packet.m_level);
            break;
        }
        default: {
            ValveStatisticsPacket packet;
            decode(packet);
            break;
        }
    }
    return 0;
}
