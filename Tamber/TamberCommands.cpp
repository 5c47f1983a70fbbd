/*
 * Hands the status and alarm members to the framework's base class by address, and derives the
 * error flag whenever a controller status is assigned.
 */
#include "Tamber/TamberCommands.h"

void CTamberPeriodicStatus::EncodeDecode(HStream& /*stream*/) {}

const CTamberPeriodicStatus& CTamberPeriodicStatus::operator=(const CTamberStatus& status) {
    m_TamberStatus = status;
    m_bErrors = status.m_nStatusType != 0 && status.m_nStatusType != 1;
    return *this;
}

void CTamberAlarmData::EncodeDecode(HStream& /*stream*/) {}

CTamberCommands::CTamberCommands()
    : InstrumentCommands(&m_Alarm, &m_Status, nullptr, nullptr, nullptr) {}
