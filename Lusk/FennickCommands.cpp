/*
 * Takes a status read through the server into the framework's periodic status and registers both
 * records with the command base.
 */
#include "Lusk/FennickCommands.h"

void CFennickPeriodicStatus::EncodeDecode(HStream& /*stream*/) {}

const CFennickPeriodicStatus& CFennickPeriodicStatus::operator=(const PumpLuskStatus& status) {
    m_FennickStatus = status;
    m_FennickStatus.statusString = nullptr;
    m_bErrors = status.haveErrors != 0;
    return *this;
}

// The base receives these addresses before the members are constructed, so it may store but not
// use them.
CFennickCommands::CFennickCommands()
    : InstrumentCommands(&m_Alarm, &m_Status, nullptr, nullptr, nullptr) {}
