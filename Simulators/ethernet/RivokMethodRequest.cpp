/*
 * Reads the payload field by field in wire order; a read past its end shows in the reader's Ok,
 * which decides the result.
 */
#include "Simulators/ethernet/RivokMethodRequest.h"

#include <algorithm>

namespace tolk::sim {

std::optional<CRivokMethod> ReadRivokMethod(WireReader& in) {
    CRivokMethod method;
    method.m_reserved = in.UInt8();
    method.m_runTime = in.Float();
    for (uint32_t& state : method.m_initialSwitch) state = in.UInt32();
    for (uint32_t& position : method.m_initialValve) position = in.UInt32();
    method.m_runEvents = in.UInt8();
    const int rows = in.UInt8();
    for (int row = 0; row < rows && in.Ok(); ++row) {
        CRivokEventRow event;
        event.m_time = in.Float();
        event.m_event = in.UInt8();
        event.m_action = in.UInt8();
        event.m_parameter = in.Float();
        // Rows beyond the capacity are read but dropped, so a payload cut short among them is
        // still refused.
        if (row < method.Capacity()) method.Row(row) = event;
    }
    if (!in.Ok()) return std::nullopt;
    // 30 rows sent with room for 25 give 25.
    method.m_eventCount = static_cast<uint8_t>(std::min(rows, method.Capacity()));
    return method;
}

}  // namespace tolk::sim
