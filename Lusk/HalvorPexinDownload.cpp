// The Pexin front end's downloads: the three-pump method, whose flow
// changes become hold-and-step segments of every pump, and the two-pump
// gradient method through the setup chain.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Lusk/HalvorPexin.h"
#include "PexinProtocol/PexinCommands.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

constexpr const char* kCategory = "Lusk";
// Event targets: outputs 1 to 4 and the flow changes of pumps A, B, C.
constexpr int kFirstOutput = 3;
constexpr int kLastOutput = 6;
constexpr int kFlowOfA = 7;
constexpr int kFlowOfC = 9;
constexpr int kHoldStep = 11;  // the curve that holds, then steps at the end
constexpr float kShortestMinutes = 0.1f;

bool IsOutput(int target) {
    return target >= kFirstOutput && target <= kLastOutput;
}

bool IsFlowChange(int target) {
    return target >= kFlowOfA && target <= kFlowOfC;
}

void Send(PumpLusk& device, int secondary, std::string_view command) {
    PumpLusk::GpibPut(&device, secondary, command.data(), static_cast<int>(command.size()),
                      nullptr);
}

// Why the event rows of a method cannot go out, or empty: the protocol's
// checks over the rows that reach the module, where a flow change carries
// only its time (its parameter is a flow).
std::string RefusalOf(const PumpLusk& device, const Pexin_Method& method) {
    if (method.eventCount < 0 || method.eventCount > Pexin_Method::kMaxEvents) {
        return "event count " + std::to_string(method.eventCount);
    }
    std::vector<trovEvent> rows;
    for (int i = 0; i < method.eventCount; ++i) {
        const trovEvent& row = method.events[i];
        if (IsOutput(row.target)) rows.push_back(row);
        if (IsFlowChange(row.target)) rows.push_back({row.time, row.target, 0, 0});
    }
    trovSetup check{};
    check.eventCount = static_cast<uint8_t>(rows.size());
    check.events = rows.data();
    return device.RefusalOf(&check);
}

bool HoldsRows(int count) {
    return count >= 0 && count <= Fennick_Method::kMaxRows;
}

void SetInitialOutputs(PumpLusk& device, const uint8_t (&outputs)[kPexinOutputs]) {
    for (int output = 0; output < kPexinOutputs; ++output) {
        device.SetImmediateEvent(kFirstOutput + output, outputs[output]);
    }
}

bool Refused(const std::string& why) {
    if (why.empty()) return false;
    DiagnosticLog(DiagError, kCategory, "SetMethod refused: %s", why.c_str());
    return true;
}

}  // namespace

// The segments loaded so far: every flow change gives every pump one more.
struct HalvorPexin::FlowProgram {
    float table[pmpsegparams::kSteps] = {};
    float changeTime = 0;            // minutes, of the last flow change
    int segments = 0;                // per pump
    float flow[pexin::kPumps] = {};  // mL/min at the pump head
};

void HalvorPexin::LoadFlowChange(FlowProgram& program, const trovEvent& row) {
    const int changed = row.target - kFlowOfA;
    const float previous = program.changeTime;
    program.changeTime = row.time;
    const float duration = std::max(row.time - previous, kShortestMinutes);
    const uint16_t start = pexin::Hundredths(previous, kCategory);
    const float newFlow = pexin::HeldFlow(FlowFactor(changed) * row.parameter, kCategory);
    // A pump's first segment is preceded by a short hold at its flow.
    const bool first = program.segments == 0;
    const int hold = first ? ++program.segments : 0;
    const int number = ++program.segments;

    // The pump that changes first, then the others in their order.
    int order[pexin::kPumps] = {changed};
    for (int pump = 0, next = 1; pump < pexin::kPumps; ++pump) {
        if (pump != changed) order[next++] = pump;
    }
    pmpsegparams segment;
    segment.startTime = start;
    for (int pump : order) {
        float& flow = program.flow[pump];
        if (first) {
            pexin::TrovProtocol::GenSubSeg(&segment, program.table, kShortestMinutes, flow, flow);
            segment.segmentNumber = static_cast<uint8_t>(hold);
            m_device->LoadSegment(&segment, nullptr, pump);
        }
        const float target = pump == changed ? newFlow : flow;
        pexin::TrovProtocol::GenSubSeg(&segment, program.table, duration, flow, target);
        segment.segmentNumber = static_cast<uint8_t>(number);
        m_device->LoadSegment(&segment, nullptr, pump);
        flow = target;
    }
}

bool HalvorPexin::SetMethod(const Pexin_Method& method) {
    if (!m_device) return false;
    PumpLusk& device = *m_device;
    if (method.eventsEnabled && Refused(RefusalOf(device, method))) return false;

    device.TrovEvtClear();
    device.TrovPmpClear();
    device.TrovInit();
    bool present[pexin::kPumps] = {};
    device.GetInstrumentConfig(nullptr, &present[0], &present[1], &present[2]);
    FlowProgram program;
    pexin::TrovProtocol::GenTable(kHoldStep, program.table);
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        device.TrovSetPressureLimits(pump, method.highPressureLimit[pump],
                                     method.lowPressureLimit[pump]);
        if (present[pump]) Send(device, pexin::PumpSecondary(pump), "PA,1");
        program.flow[pump] = static_cast<float>(FlowFactor(pump) * method.initialFlow[pump]);
    }
    SetInitialOutputs(device, method.initialOutputs);

    if (method.eventsEnabled) {
        for (int i = 0; i < method.eventCount; ++i) {
            const trovEvent& row = method.events[i];
            // An output goes out with its own target: 3 to 6 are "T1" to "T4".
            if (IsOutput(row.target)) Send(device, pexin::kSaEvents, device.EventCommand(&row, 1));
            if (IsFlowChange(row.target)) LoadFlowChange(program, row);
        }
    } else {
        Send(device, pexin::kSaEvents, "QE,0");
        Send(device, pexin::kSaEvents, "QC");
    }

    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        const uint16_t counts =
            pexin::FlowCounts(FlowFactor(pump) * method.initialFlow[pump], kCategory);
        Send(device, pexin::PumpSecondary(pump), pexin::HexCommand("PF,#H", counts));
    }
    return IsOk();
}

bool HalvorPexin::SetMethod(const Fennick_Method& method) {
    if (!m_device) return false;
    PumpLusk& device = *m_device;
    const int gradientCount = method.GetNumGradientRows();
    const int eventCount = method.GetNumEventRows();
    if (!HoldsRows(gradientCount) || !HoldsRows(eventCount)) {
        Refused("row counts " + std::to_string(gradientCount) + " and " +
                std::to_string(eventCount));
        return false;
    }

    // The setup's flows are at the pump heads: each pump's share of a row's
    // flow over its flow factor.
    const double factor[pexin::kPumps] = {FlowFactor(PumpA), FlowFactor(PumpB), FlowFactor(PumpC)};
    std::vector<trovGradient> gradient(method.gradient, method.gradient + gradientCount);
    for (trovGradient& row : gradient) {
        const double percents = factor[PumpA] * row.percentA + factor[PumpB] * row.percentB +
                                factor[PumpC] * row.percentC;
        row.totalFlow = static_cast<float>(percents * row.totalFlow / 100);
    }
    std::vector<trovEvent> events(method.events, method.events + eventCount);
    trovSetup setup{};
    setup.kind = trovSetup::kKind;
    setup.moduleAddress = static_cast<uint8_t>(m_address);
    setup.hasGradient = 1;
    setup.initialFlowA = static_cast<float>(method.GetInitalFlowA() * factor[PumpA]);
    setup.initialFlowB = static_cast<float>(method.GetInitalFlowB() * factor[PumpB]);
    setup.initialFlowC = 0;
    setup.maximumPressure = method.maximumPressure;
    setup.minimumPressure = method.minimumPressure;
    setup.gradientCount = static_cast<uint8_t>(gradientCount);
    setup.gradient = gradient.data();
    setup.eventCount = static_cast<uint8_t>(eventCount);
    setup.events = events.data();
    if (Refused(device.RefusalOf(&setup))) return false;

    SetInitialOutputs(device, method.initialOutputs);
    const int result = device.SetupTrov(&setup, nullptr, 1);
    return result == pexin::TrovProtocol::kSetupDone && IsOk();
}
