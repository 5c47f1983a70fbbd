// The first Ixtal pump of a system with a Pexin module: its gradient carries
// only the flow that the Pexin pumps leave, and the Pexin pumps are stopped
// where the gradient stops the flow.
#include <stdexcept>
#include <string>

#include "TolkInstr/ixtal/IxtalCurves.h"
#include "TolkInstr/ixtal/IxtalTransmittedMethod.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/SchemaRowLimit.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/ZolanXmlStatusDetail.h"

namespace {

constexpr float kNoFlow = 0.005f;               // mL/min
constexpr float kCompositionTolerance = 0.05f;  // %B
constexpr int kPexinPumps = 3;
// The system configuration whose Pexin pumps are stopped.
constexpr const char* kSystemConfiguration = "Vordel_1";

// The flow the Pexin pumps add to solvent A and to solvent B.
struct Contributions {
    float a = 0;
    float b = 0;
};

Contributions PexinContributions(PexinParameters& pexin) {
    HalvorXmlFloat* flows[kPexinPumps] = {&pexin.FlowA, &pexin.FlowB, &pexin.FlowC};
    HalvorXmlString* texts[kPexinPumps] = {&pexin.FlowContributionA, &pexin.FlowContributionB,
                                           &pexin.FlowContributionC};
    Contributions sum;
    for (int pump = 0; pump < kPexinPumps; ++pump) {
        const float flow = *flows[pump];
        const std::string text = static_cast<const char*>(*texts[pump]);
        if (text == "%A") sum.a += flow;
        if (text == "%B") sum.b += flow;
    }
    return sum;
}

// The Ixtal row that delivers what the Pexin pumps leave of a row.
IxtalGradientRow RemainingRow(float time, float total, float compositionB, int curve,
                              const Contributions& pexin) {
    float flow = total - (pexin.a + pexin.b);
    if (flow < -kNoFlow && total > kNoFlow) throw std::runtime_error("Invalid Flow Rate");
    const float flowB = total * compositionB / 100.0f - pexin.b;
    float remainingB = compositionB;
    if (flow > kNoFlow) {
        remainingB = flowB / flow * 100.0f;
    } else {
        flow = 0;
    }
    if (remainingB < -kCompositionTolerance || remainingB > 100.0f + kCompositionTolerance) {
        throw std::runtime_error("Illegal Gradient Composition");
    }
    if (remainingB < kCompositionTolerance) remainingB = 0;
    return IxtalGradientRow(time, flow, remainingB, SentCurve(curve));
}

// A flow-off event for every enabled Pexin pump at `time`, the pumps 0.01
// min apart.
void AddFlowOffEvents(PexinParameters& pexin, float time) {
    ZolanEvents& events = pexin.Events;
    if (!static_cast<bool>(pexin.RunEvents)) events.RemoveAll(nullptr);
    pexin.RunEvents = true;
    if (events.GetRowCount(true, nullptr) >= SchemaRowLimit(events) - kPexinPumps) {
        throw std::runtime_error("Event table too long to add events");
    }
    pexin.AddFlowEventChoices();
    for (int pump = 0; pump < kPexinPumps; ++pump) {
        const uint32_t enabled = ZolanXmlStatusDetail::GetValueFromRegistry(
            kZolanConfigurationsKey, ZolanPexinPumpKey(kSystemConfiguration, pump), "Enable", 1u);
        if (enabled == 0) continue;
        const int row = events.GetRowCount(true, nullptr);
        if (!events.AppendRow(false, nullptr)) break;
        events.Time[row] = time + static_cast<float>(pump) / 100.0f;
        events.Event[row] = PexinParameters::kFirstFlowEvent + pump;
        events.Parameter1[row] = 0;
        events.Parameter2[row] = 0.0f;
    }
}

}  // namespace

void CIxtalTransmittedMethod::CombineWithPexin(IxtalParameters& module, PexinParameters& pexin) {
    const Contributions contributions = PexinContributions(pexin);
    ZolanGradient& gradient = module.Gradient;
    m_gradient.Resize(SchemaRowLimit(gradient));
    m_gradient.Clear();
    const int rows = RowsWithinSchemaLimit(gradient);
    float lastTotal = 0;
    float lastTime = 0;
    for (int row = 0; row < rows; ++row) {
        lastTotal = gradient.Flow[row];
        lastTime = gradient.Time[row];
        m_gradient.Add(RemainingRow(lastTime, lastTotal, gradient.CompositionB[row],
                                    gradient.Curve[row], contributions));
    }
    if (rows > 0 && lastTotal < kNoFlow) AddFlowOffEvents(pexin, lastTime);
}
