/*
 * Moves the status fields in wire order; reordering these lines would change the layout in both
 * directions.
 */
#include "TolkInstr/rivok/RivokStatus.h"

#include "TolkCommon/packets/HStream.h"

void CRivokStatus::EncodeDecode(HStream& stream) {
    stream += m_reserved;
    stream += m_state;
    stream += m_runTime;
    stream += m_remoteAlarms;
    for (uint32_t& state : m_switch) stream += state;
    for (uint32_t& valve : m_valve) stream += valve;
}
