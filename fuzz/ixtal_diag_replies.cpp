// An Ixtal pump's replies as the diagnostics program reads them: the reply
// bytes as Remote hands them over (a decoding Stream over at most 10000
// bytes received), decoded into the packet of one read command, and its
// codes looked up in the program's text tables.
//
// Input: one byte that picks the reply packet, then the packet as received
// (header, payload, checksum).
#include <memory>

#include "IxtalDiagnostics/core/CodeTables.h"
#include "IxtalDiagnostics/core/DiagPackets.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/RemoteReply.h"

namespace {

using namespace ixtal;
using tolk::fuzz::CheckTextInField;
using tolk::fuzz::FuzzInput;
using tolk::fuzz::RemoteReply;

void CheckStatus(const PumpStatus& status) {
    PumpStateText(status.state);
    VentValveText(status.ventValve);
}

void CheckDetail(const PumpDetail& detail) {
    for (uint8_t value : detail.switches) OnOffText(value);
    ChartSourceText(detail.chartA);
    ChartSourceText(detail.chartB);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t kind = input.Choice(8);
    RemoteReply reply(input);
    auto decode = [&](DiagPacket& packet) { reply.DecodeInto(packet); };
    switch (kind) {
        case 0: {
            PumpStatusPacket packet;
            decode(packet);
            CheckStatus(packet.m_status);
            break;
        }
        case 1: {
            PumpDetailPacket packet;
            decode(packet);
            CheckDetail(packet.m_detail);
            break;
        }
        case 2: {
            auto packet = std::make_unique<SystemInfoPacket>();
            decode(*packet);
            CheckTextInField(packet->m_info.name);
            CheckTextInField(packet->m_info.version);
            CheckTextInField(packet->m_info.serialNumber);
            break;
        }
        case 3: {
            auto packet = std::make_unique<LeakTestProgressPacket>();
            decode(*packet);
            CheckTextInField(packet->m_status);
            break;
        }
        case 4: {
            auto packet = std::make_unique<LeakTestResultPacket>();
            decode(*packet);
            CheckTextInField(packet->m_diagnosis);
            break;
        }
        case 5: {
            PrimeParametersPacket packet;
            decode(packet);
            break;
        }
        case 6: {
            LifeCountersPacket packet;
            decode(packet);
            break;
        }
        default: {
            PressureOffsetsPacket packet;
            decode(packet);
            break;
        }
    }
    std::string text;
    bool known = false;
    GetErrorText(reply.Command(), text, known);
    return 0;
}
