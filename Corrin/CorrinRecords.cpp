/*
 * Copies status values without touching the target's read flag, and resets a method to the
 * disabled defaults its constructor also uses.
 */
#include "Corrin/CorrinRecords.h"

CCorrinStatus& CCorrinStatus::operator=(const CCorrinStatus& other) {
    m_nAlarmState = other.m_nAlarmState;
    m_fMeasured = other.m_fMeasured;
    m_fSetPoint = other.m_fSetPoint;
    m_fLowerLimit = other.m_fLowerLimit;
    m_fUpperLimit = other.m_fUpperLimit;
    return *this;
}

bool CCorrinMethod::Clear() {
    m_bEnabled = 0;
    m_fLowerLimit = 18.0f;
    m_fUpperLimit = 70.0f;
    m_fSetPoint = 23.0f;
    return true;
}
