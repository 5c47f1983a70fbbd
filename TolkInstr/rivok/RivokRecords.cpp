/*
 * Decodes the organizer's status and alarm replies and fills in its command codes. Failure and
 * error flags change only when decoding, so writing a record leaves them as they were.
 */
#include "TolkInstr/rivok/RivokRecords.h"

#include "Platform/process/ProcessState.h"
#include "TolkCommon/packets/HStream.h"
#include "TolkInstr/module/AlarmDecode.h"

uint32_t lastRivokValvePositions[CRivokStatus::kValves] = {};

namespace {
const tolk::ProcessStateReset resetValves([] {
    for (uint32_t& position : lastRivokValvePositions) position = 0;
});
}  // namespace

void CRivokPeriodicStatus::EncodeDecode(HStream& stream) {
    m_status.EncodeDecode(stream);
    if (stream.IsEncoding()) return;
    // Asked after the fields have been moved, so that a reply ending early is noticed.
    m_readFailed = stream.Failed();
    m_bErrors = m_status.HasErrors();
}

void CRivokAlarmData::EncodeDecode(HStream& stream) {
    stream += m_byLevel;
    stream += m_szText;
    if (stream.IsEncoding()) return;
    m_readFailed = FinishAlarmDecode(*this, stream);
}

// The base receives addresses of members that are not constructed yet, so its constructor may
// store them but not use the records.
CRivokCommands::CRivokCommands()
    : InstrumentCommands(&m_alarm, &m_status, nullptr, &m_wireTrigger, nullptr) {
    for (uint32_t* entry : {&m_nReserved1, &m_nEnterRemote, &m_nExitRemote, &m_nReserved2,
                            &m_nReserved3, &m_nGetData})
        *entry = m_nNotSupported;
    for (int i = 0; i < kManualCommands; ++i) m_nManual[i] = 0x3E8 + static_cast<uint32_t>(i);
}
