/*
 * Converts between the module's document members and the Pexin_Method record, in both directions.
 * Taking a module fills the pump values and initial outputs first, then the event rows if events
 * are enabled. Writing back replaces the module's event list with the record's rows. Both
 * directions reach the per-pump members through one lookup, so the pump order A, B, C is fixed in
 * a single place.
 */
#include "Lusk/LuskTransmittedMethod.h"

#include <cstdint>

#include "Lusk/MethodEventRows.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/SchemaRowLimit.h"

namespace {

constexpr int kPumps = 3;

// The members of one pump of the module, in the order A, B, C.
struct PumpMembers {
    // These pointers refer to members of the module itself, so writing through them changes the
    // document, and they must not outlive it.
    HalvorXmlFloat* flow;
    HalvorXmlInt* highPressureLimit;
    HalvorXmlInt* lowPressureLimit;
    HalvorXmlString* flowContribution;
};

// Any pump number other than 0 or 1 selects pump C; the callers stay within 0 to 2.
PumpMembers Pump(PexinParameters& module, int pump) {
    switch (pump) {
        case 0:
            return {&module.FlowA, &module.HighPressureLimitA, &module.LowPressureLimitA,
                    &module.FlowContributionA};
        case 1:
            return {&module.FlowB, &module.HighPressureLimitB, &module.LowPressureLimitB,
                    &module.FlowContributionB};
        default:
            return {&module.FlowC, &module.HighPressureLimitC, &module.LowPressureLimitC,
                    &module.FlowContributionC};
    }
}

}  // namespace

const CLuskTransmittedMethod& CLuskTransmittedMethod::operator=(PexinParameters& module) {
    Pexin_Method& method = m_Method;
    for (int pump = 0; pump < kPumps; ++pump) {
        const PumpMembers members = Pump(module, pump);
        method.initialFlow[pump] = *members.flow;
        method.highPressureLimit[pump] =
            static_cast<float>(static_cast<int>(*members.highPressureLimit));
        method.lowPressureLimit[pump] =
            static_cast<float>(static_cast<int>(*members.lowPressureLimit));
        method.flowContribution[pump] = static_cast<const char*>(*members.flowContribution);
    }
    for (int output = 0; output < kPexinOutputs; ++output) {
        // A text without a choice reads -1, which is 255: unchanged.
        method.initialOutputs[output] =
            static_cast<uint8_t>(static_cast<int>(module.InitialSwitch[output]));
    }
    // Cleared before the flag is looked at, so rows of a previously taken module do not survive
    // when this one has events disabled.
    method.ClearEvents();
    method.eventsEnabled = static_cast<bool>(module.RunEvents);
    if (!method.eventsEnabled) return *this;
    // The flow event choices are added before any row is read, because a text without a choice
    // does not read as a valid value.
    module.AddFlowEventChoices();
    ZolanEvents& events = module.Events;
    const int rows = RowsWithinSchemaLimit(events);
    for (int row = 0; row < rows; ++row) {
        const MethodEventRow read = ReadEventRow(events, row);
        method.AddEventRow(read.time, static_cast<uint8_t>(read.event),
                           static_cast<uint8_t>(read.action), read.parameter);
    }
    return *this;
}

void CLuskTransmittedMethod::operator^=(PexinParameters& module) const {
    const Pexin_Method& method = m_Method;
    for (int pump = 0; pump < kPumps; ++pump) {
        const PumpMembers members = Pump(module, pump);
        *members.flow = method.initialFlow[pump];
        *members.highPressureLimit = tolk::TruncateToInt(method.highPressureLimit[pump]);
        *members.lowPressureLimit = tolk::TruncateToInt(method.lowPressureLimit[pump]);
        *members.flowContribution = method.flowContribution[pump].c_str();
    }
    for (int output = 0; output < kPexinOutputs; ++output) {
        module.InitialSwitch[output] = static_cast<int>(method.initialOutputs[output]);
    }
    // The flag does not gate the rows below: those held in the record are written back even when
    // it is false.
    module.RunEvents = method.eventsEnabled;
    module.AddFlowEventChoices();
    ZolanEvents& events = module.Events;
    events.RemoveAll(nullptr);
    // The second bound keeps the index inside the events array should eventCount exceed
    // kMaxEvents.
    for (int row = 0; row < method.eventCount && row < Pexin_Method::kMaxEvents; ++row) {
        const trovEvent& event = method.events[row];
        AppendEventRow(events, {event.time, event.target, event.action, event.parameter});
    }
}

void CLuskTransmittedMethod::EncodeDecode(HStream& /*stream*/) {}
