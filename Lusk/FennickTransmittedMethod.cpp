/*
 * Converts between the XML module parameters and the method record with its gradient and event
 * rows, which live in COM task memory owned by this object. Assignment from the parameters
 * rebuilds the record from defaults, operator^= writes it back, and SetHeadSize rescales flows
 * already loaded. MemAlloc makes a copy of the record that still points to this object's rows, so
 * that copy must not be used after the next assignment or after the object is gone.
 */
#include "Lusk/FennickTransmittedMethod.h"

#include "Lusk/MethodEventRows.h"
#include "Lusk/PexinRecords.h"
#include "Lusk/PumpLusk.h"
#include "Platform/com/TaskMemory.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/SchemaRowLimit.h"

namespace {

// Raw task memory: no constructor runs, so the caller has to fill each field of each row. Null
// when the allocation fails.
template <class Row>
Row* NewRows(int count) {
    return static_cast<Row*>(CoTaskMemAlloc(sizeof(Row) * static_cast<size_t>(count)));
}

// Maps output 0 to 3 onto the separate fields event1 to event4, so callers can loop; the index is
// not checked.
PumpLuskSwitchType* Output(PumpLuskInstrumentMethod& method, int output) {
    PumpLuskSwitchType* outputs[kPexinOutputs] = {&method.event1, &method.event2, &method.event3,
                                                  &method.event4};
    return outputs[output];
}

}  // namespace

CFennickTransmittedMethod::CFennickTransmittedMethod() {
    SetDefaults();
}

CFennickTransmittedMethod::~CFennickTransmittedMethod() {
    // Frees the handed-out record first, then the row arrays it shares with m_Method.
    MemFree();
    CoTaskMemFree(m_Method.gradientLine);
    CoTaskMemFree(m_Method.eventTableLine);
}

void CFennickTransmittedMethod::SetDefaults() {
    // The arrays are freed before the record is overwritten, since the assignment below clears the
    // only owning pointers; freeing null is harmless.
    CoTaskMemFree(m_Method.gradientLine);
    CoTaskMemFree(m_Method.eventTableLine);
    m_Method = PumpLuskInstrumentMethod{};
    m_Method.runTimeMinutes = 1.0f;
    m_Method.triggerType = PumpLuskContactClose;
    m_Method.percentA = 100.0f;
}

// Fields not set here, such as the run time of 1 minute and the contact closure trigger, keep the
// values from SetDefaults. A gradient or event table that is empty or cannot be allocated leaves
// its row count at 0.
const CFennickTransmittedMethod& CFennickTransmittedMethod::operator=(FennickParameters& module) {
    DiagnosticLog(DiagDebug, "DEBUG", "CFennickTransmittedMethod::operator=()");
    // The earlier copy goes first because SetDefaults frees the rows it points to.
    MemFree();
    SetDefaults();
    PumpLuskInstrumentMethod& method = m_Method;
    method.maximumSystemPressureLimitPsi =
        static_cast<float>(static_cast<int>(module.HighPressureLimit));
    method.minimumSystemPressureLimitPsi =
        static_cast<float>(static_cast<int>(module.LowPressureLimit));
    for (int output = 0; output < kPexinOutputs; ++output) {
        // A text without a choice reads -1: on.
        *Output(method, output) = static_cast<int>(module.InitialSwitch[output]) != 0
                                      ? PumpLuskSwitchOn
                                      : PumpLuskSwitchOff;
    }

    ZolanGradient& gradient = module.Gradient;
    const int gradientRows = RowsWithinSchemaLimit(gradient);
    if (gradientRows > 0) {
        // The size divides each flow below, so anything but 50 or 225 falls back to the default
        // before use.
        if (m_nHeadSize != 50 && m_nHeadSize != 225) m_nHeadSize = kDefaultHeadSize;
        method.gradientLine = NewRows<PumpLuskGradientSegment>(gradientRows);
    }
    // The count is set once the array exists, so a count above 0 implies rows that can be read.
    if (method.gradientLine != nullptr) {
        method.numGradientLines = gradientRows;
        for (int row = 0; row < gradientRows; ++row) {
            PumpLuskGradientSegment& line = method.gradientLine[row];
            // B is the stored composition and A is what remains to 100: 30 % B gives 70 % A.
            const float percentB = gradient.CompositionB[row];
            // The first row is the starting condition: its time is forced to 0 and its curve to 1,
            // whatever the table holds.
            line.timeMinutes = row == 0 ? 0.0f : static_cast<float>(gradient.Time[row]);
            // Flows are scaled relative to a size of 100: 2.0 mL/min in the table becomes 4.0 with
            // a size of 50, and 0.9 becomes 0.4 with 225.
            line.flowMlMin = gradient.Flow[row] * 100.0f / static_cast<float>(m_nHeadSize);
            line.percentA = 100.0f - percentB;
            line.percentB = percentB;
            line.curveType = row == 0 ? 1 : static_cast<int>(gradient.Curve[row]);
            DiagnosticLog(DiagDebug, "TXMethod",
                          "Gradient %d: %.2f min, %.2f mL/min, %.1f%%A, %.1f%%B, curve %d", row + 1,
                          static_cast<double>(line.timeMinutes),
                          static_cast<double>(line.flowMlMin), static_cast<double>(line.percentA),
                          static_cast<double>(line.percentB), line.curveType);
        }
        // The pump's flow and composition outside the table start from the first row; without a
        // gradient they keep their defaults, with 100 % A.
        method.systemFlowRateMlMin = method.gradientLine[0].flowMlMin;
        method.percentA = method.gradientLine[0].percentA;
        method.percentB = method.gradientLine[0].percentB;
        DiagnosticLog(DiagDebug, "Operator=", "SysFlow=%f PctA:%f PctB:%f",
                      static_cast<double>(method.systemFlowRateMlMin),
                      static_cast<double>(method.percentA), static_cast<double>(method.percentB));
    }

    // With events switched off the table is not even read, and the event count stays 0 from
    // SetDefaults.
    if (!static_cast<bool>(module.RunEvents)) return *this;
    ZolanEvents& events = module.Events;
    const int eventRows = RowsWithinSchemaLimit(events);
    if (eventRows > 0) method.eventTableLine = NewRows<PumpLuskEventSegment>(eventRows);
    if (method.eventTableLine == nullptr) return *this;
    method.numEventLines = eventRows;
    for (int row = 0; row < eventRows; ++row) {
        const MethodEventRow read = ReadEventRow(events, row);
        PumpLuskEventSegment& line = method.eventTableLine[row];
        line.timeMinutes = read.time;
        line.eventType = static_cast<PumpLuskEventType>(read.event);
        line.action = static_cast<PumpLuskSwitchType>(read.action);
        line.parameter = read.parameter;
        DiagnosticLog(DiagDebug, "DEBUG", "Event %d: %.2f min, type %d, action %d, %.2f", row + 1,
                      static_cast<double>(line.timeMinutes), static_cast<int>(line.eventType),
                      static_cast<int>(line.action), static_cast<double>(line.parameter));
    }
    return *this;
}

// Replaces both tables of the module instead of merging into them. Percent A is not written, since
// loading derives it from percent B.
void CFennickTransmittedMethod::operator^=(FennickParameters& module) const {
    const PumpLuskInstrumentMethod& method = m_Method;
    module.HighPressureLimit = tolk::TruncateToInt(method.maximumSystemPressureLimitPsi);
    module.LowPressureLimit = tolk::TruncateToInt(method.minimumSystemPressureLimitPsi);
    const PumpLuskSwitchType outputs[kPexinOutputs] = {method.event1, method.event2, method.event3,
                                                       method.event4};
    for (int output = 0; output < kPexinOutputs; ++output) {
        module.InitialSwitch[output] = static_cast<int>(outputs[output]);
    }

    ZolanGradient& gradient = module.Gradient;
    // Emptied first, so that the row number in the record is also the row number of the one
    // appended.
    gradient.RemoveAll(nullptr);
    for (int row = 0; row < method.numGradientLines && method.gradientLine != nullptr; ++row) {
        const PumpLuskGradientSegment& line = method.gradientLine[row];
        // A refused append ends the copy; going on would write cells of a row that does not exist.
        if (!gradient.AppendRow(false, nullptr)) break;
        WriteCell(gradient.Time, row, line.timeMinutes);
        WriteCell(gradient.Flow, row, line.flowMlMin);
        WriteCell(gradient.CompositionB, row, line.percentB);
        WriteCell(gradient.Curve, row, line.curveType);
    }

    // The switch is derived from the count: a method without event rows turns events off.
    module.RunEvents = method.numEventLines > 0;
    ZolanEvents& events = module.Events;
    events.RemoveAll(nullptr);
    for (int row = 0; row < method.numEventLines && method.eventTableLine != nullptr; ++row) {
        const PumpLuskEventSegment& line = method.eventTableLine[row];
        if (!AppendEventRow(events,
                            {line.timeMinutes, line.eventType, line.action, line.parameter})) {
            break;
        }
    }
}

// A size that is not supported, or is the one already held, changes nothing, so flows are not
// rescaled twice.
void CFennickTransmittedMethod::SetHeadSize(int size) {
    if (!PumpLusk::IsHeadSize(size) || size == m_nHeadSize) return;
    const int old = m_nHeadSize;
    m_nHeadSize = size;
    if (m_Method.numGradientLines <= 0 || m_Method.gradientLine == nullptr) return;
    for (int row = 0; row < m_Method.numGradientLines; ++row) {
        PumpLuskGradientSegment& line = m_Method.gradientLine[row];
        // Keeps flow times size constant: 1.0 mL/min at 100 becomes 2.0 at 50, and going back to
        // 100 gives 1.0 again.
        line.flowMlMin = line.flowMlMin * static_cast<float>(old) / static_cast<float>(size);
    }
    // The system flow mirrors the first row, so it has to follow the rescaling.
    m_Method.systemFlowRateMlMin = m_Method.gradientLine[0].flowMlMin;
}

// Each call frees the copy from the call before, so one copy exists at a time and this object
// keeps ownership. The copy is shallow: its row pointers are those of m_Method. Null when the
// allocation fails.
PumpLuskInstrumentMethod* CFennickTransmittedMethod::MemAlloc() {
    MemFree();
    m_pCopy =
        static_cast<PumpLuskInstrumentMethod*>(CoTaskMemAlloc(sizeof(PumpLuskInstrumentMethod)));
    if (m_pCopy == nullptr) return nullptr;
    *m_pCopy = m_Method;
    DiagnosticLog(DiagDebug, "FennickMemAlloc", "size:%d",
                  static_cast<int>(sizeof(PumpLuskInstrumentMethod)));
    DiagnosticLog(DiagDebug, "FennickMemAlloc", "GradientLines:%d", m_Method.numGradientLines);
    for (int row = 0; row < m_Method.numGradientLines && m_Method.gradientLine != nullptr; ++row) {
        const PumpLuskGradientSegment& line = m_Method.gradientLine[row];
        DiagnosticLog(DiagDebug, "    GradLine", "Time:%f Flow:%f PctA:%f PctB:%f Curve:%d",
                      static_cast<double>(line.timeMinutes), static_cast<double>(line.flowMlMin),
                      static_cast<double>(line.percentA), static_cast<double>(line.percentB),
                      line.curveType);
    }
    return m_pCopy;
}

// Frees the record alone, not the rows it points to, which m_Method still uses. Clearing the
// pointer makes a second call harmless.
void CFennickTransmittedMethod::MemFree() {
    CoTaskMemFree(m_pCopy);
    m_pCopy = nullptr;
}

// Leaves the stream alone: no part of the method is read from or written to a packet here.
void CFennickTransmittedMethod::EncodeDecode(HStream& /*stream*/) {}
