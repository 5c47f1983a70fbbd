/*
 * Decodes a load-method payload field by field into a method value. The reads carry no offsets, so
 * their order is the wire layout and must not be changed.
 */
#include "Simulators/ethernet/IxtalMethodRequest.h"

#include "Platform/text/Utf.h"

namespace tolk::sim {

namespace {

// A table: its u16 count, then the rows `readRow` reads, as many as the
// table takes.
template <class Table, class ReadRow>
void ReadRows(WireReader& in, Table& table, ReadRow readRow) {
    table.Clear();
    // Rows beyond the table's capacity are still read, so that the reader ends up behind them:
    // with 30 gradient rows sent, the event count is found after the 30th, not the 25th. The check
    // of Ok ends the loop early when a large count comes with a short payload.
    for (int rows = in.UInt16(), row = 0; row < rows && in.Ok(); ++row) table.Add(readRow());
}

}  // namespace

std::optional<CIxtalTransmittedMethod> ReadIxtalMethod(WireReader& in) {
    CIxtalTransmittedMethod method;
    method.m_runTime = in.Float();
    method.m_flowSourceA = in.UInt8();
    method.m_flowSourceB = in.UInt8();
    CopyText(method.m_solventNameA, TakeText(in).c_str());
    CopyText(method.m_solventNameB, TakeText(in).c_str());
    method.m_lowPressureLimit = in.Float();
    method.m_highPressureLimit = in.Float();
    method.m_sealWashPeriod = in.Float();
    for (uint8_t& state : method.m_initialSwitch) state = in.UInt8();
    method.m_ventValve = in.UInt8();
    method.m_analog1 = in.UInt8();
    method.m_analog2 = in.UInt8();
    method.m_runEvents = in.UInt8();

    ReadRows(in, method.m_gradient, [&in] {
        IxtalGradientRow row;
        row.m_time = in.Float();
        row.m_flow = in.Float();
        row.m_compositionB = in.Float();
        row.m_curve = in.UInt8();
        return row;
    });
    ReadRows(in, method.m_events, [&in] {
        IxtalEventRow row;
        row.m_time = in.Float();
        row.m_event = in.UInt8();
        row.m_parameter1 = in.Float();
        row.m_parameter2 = in.Float();
        return row;
    });
    // One check covers the reads above: a payload cut short gives no method rather than a
    // half-filled one.
    if (!in.Ok()) return std::nullopt;
    return method;
}

}  // namespace tolk::sim
