/*
 * Copies the heater's record into the framework's periodic status and, as a separate later step,
 * derives the error flag from the copied alarm state.
 */
#include "Corrin/CorrinCommands.h"

void CCorrinPeriodicStatus::EncodeDecode(HStream& /*stream*/) {}

const CCorrinPeriodicStatus& CCorrinPeriodicStatus::operator=(const CCorrinStatus& status) {
    m_CorrinStatus = status;
    return *this;
}

void CCorrinPeriodicStatus::SetAlarmState() {
    m_bErrors = m_CorrinStatus.m_nAlarmState != 0;
}

void CCorrinAlarmData::EncodeDecode(HStream& /*stream*/) {}

CCorrinCommands::CCorrinCommands()
    : InstrumentCommands(&m_Alarm, &m_Status, nullptr, nullptr, nullptr) {}
