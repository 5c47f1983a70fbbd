/*
 * Reads rows of a module's event table into MethodEventRow values and appends such rows to it,
 * treating Parameter1 as a number in text form for flow events and as a choice for the rest.
 */
#include "Lusk/MethodEventRows.h"

#include <string>

#include "Platform/text/Format.h"
#include "TolkCommon/xml/XmlNumbers.h"
#include "TolkXML/MethodTables.h"
#include "TolkXML/ModuleParameters.h"

namespace {

constexpr int kFlowEvents = 3;  // pumps A, B and C

}  // namespace

bool IsFlowEvent(int event) {
    return event >= PexinParameters::kFirstFlowEvent &&
           event < PexinParameters::kFirstFlowEvent + kFlowEvents;
}

MethodEventRow ReadEventRow(ZolanEvents& events, int row) {
    MethodEventRow read;
    read.time = events.Time[row];
    read.event = static_cast<int>(events.Event[row]);
    read.action = static_cast<int>(events.Parameter1[row]);
    read.parameter = events.Parameter2[row];
    if (IsFlowEvent(read.event)) {
        // Parameter1 is read a second time, now as text; a flow parsed from it replaces the value
        // taken from Parameter2.
        const std::string text = static_cast<const char*>(events.Parameter1[row]);
        if (const std::optional<float> flow = WholeDecimalText(text)) read.parameter = *flow;
    }
    return read;
}

bool AppendEventRow(ZolanEvents& events, const MethodEventRow& row) {
    // Taken before the append, the count is the new row's index: with 4 rows held, the new one is
    // row 4.
    const int index = events.GetRowCount(true, nullptr);
    if (!events.AppendRow(false, nullptr)) return false;
    WriteCell(events.Time, index, row.time);
    WriteCell(events.Event, index, row.event);
    if (IsFlowEvent(row.event)) {
        // 1.234 becomes "1.23" here but stays whole in Parameter2, so ReadEventRow gives back
        // 1.23.
        const std::string flow = tolk::Format("%.2f", static_cast<double>(row.parameter));
        WriteCell(events.Parameter1, index, flow.c_str());
    } else {
        WriteCell(events.Parameter1, index, row.action);
    }
    WriteCell(events.Parameter2, index, row.parameter);
    return true;
}
