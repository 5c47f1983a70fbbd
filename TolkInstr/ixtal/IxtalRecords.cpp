/*
 * Moves each record through one stream with the same statements for reading and writing, so the
 * order of the += lines is the wire layout. The steps behind the IsEncoding checks turn the bytes
 * just read into the error flag, the failed-read flag or emptied counts. The command set hands its
 * own four records to the base class.
 */
#include "TolkInstr/ixtal/IxtalRecords.h"

#include "TolkCommon/packets/HStream.h"
#include "TolkInstr/module/AlarmDecode.h"

void CIxtalPeriodicStatus::EncodeDecode(HStream& stream) {
    // Taken before the stream overwrites m_state: going from 2 to 3 raises the error flag, while a
    // second 3 in a row with no remote alarms clears it.
    const uint8_t previousState = m_state;
    stream += m_state;
    stream += m_remoteAlarms;
    stream += m_flow;
    stream += m_compositionA;
    stream += m_compositionB;
    stream += m_runTime;
    stream += m_pressure;
    stream += m_flowSourceA;
    stream += m_flowSourceB;
    stream += m_ventValve;
    if (stream.IsEncoding()) return;
    m_readFailed = stream.Failed();
    m_bErrors = m_remoteAlarms != 0 || (m_state == kErrorState && previousState != kErrorState);
}

void CIxtalAlarmData::EncodeDecode(HStream& stream) {
    stream += m_reserved;
    stream += m_byLevel;
    stream += m_fValue;
    stream += m_szText;
    if (stream.IsEncoding()) return;
    m_readFailed = FinishAlarmDecode(*this, stream);
}

void CIxtalPeriodicData::EncodeDecode(HStream& stream) {
    if (!stream.IsEncoding()) m_readFailed = false;
    stream += m_channelCount;
    // A count is checked before it limits a loop: 4 channels or 103 values stop the decode before
    // anything is written outside the arrays.
    if (m_channelCount > kMaxChannels) m_readFailed = true;
    for (int channel = 0; channel < m_channelCount && !m_readFailed; ++channel) {
        uint16_t& count = m_valueCount[channel];
        stream += count;
        if (count > kMaxValues) {
            m_readFailed = true;
            break;
        }
        for (int i = 0; i < count; ++i) stream += m_values[channel][i];
    }
    if (stream.IsEncoding()) return;
    if (stream.Failed()) m_readFailed = true;
    if (m_readFailed) {
        // A partly read reply leaves no counts behind, though values already stored stay in
        // m_values.
        m_channelCount = 0;
        for (uint16_t& count : m_valueCount) count = 0;
    }
}

void CIxtalWireTrigger::EncodeDecode(HStream& stream) {
    stream += m_bWireTrigger;
}

CIxtalCommands::CIxtalCommands()
    : InstrumentCommands(&m_alarm, &m_status, &m_data, &m_wireTrigger, nullptr) {
    for (uint32_t* entry :
         {&m_nEnterRemote, &m_nExitRemote, &m_nReserved2, &m_nReserved3, &m_nGetData})
        *entry = m_nNotSupported;
}
