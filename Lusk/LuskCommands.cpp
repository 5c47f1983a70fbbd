/*
 * Hands the base class the alarm and status records and copies a module status with its error flag
 * into the latter.
 */
#include "Lusk/LuskCommands.h"

void CLuskPeriodicStatus::EncodeDecode(HStream& /*stream*/) {}

const CLuskPeriodicStatus& CLuskPeriodicStatus::operator=(const Pexin_Status& status) {
    m_PexinStatus = status;
    m_bErrors = status.error;
    return *this;
}

void CLuskAlarmData::EncodeDecode(HStream& /*stream*/) {}

CLuskCommands::CLuskCommands()
    : InstrumentCommands(&m_Alarm, &m_Status, nullptr, nullptr, nullptr) {}
