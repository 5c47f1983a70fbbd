/*
 * Fills an instrument's command numbers from one table that has a column for each dialect. The
 * constructor writes the first column, and DefineComRmtCommands writes the second over it and
 * swaps the information record. A derived constructor must therefore call it before changing
 * single entries, or its changes are overwritten.
 */
#include "TolkCommon/packets/InstrumentCommands.h"

#include "TolkCommon/packets/CommandRecords.h"

namespace {

constexpr uint32_t NS = 255;     // not supported
// Differs from NS, so that leaving an entry alone and marking it not supported stay distinct.
constexpr uint32_t kKeep = ~0u;  // the ComRmt dialect leaves the entry as it is

struct Entry {
    uint32_t InstrumentCommands::*number;
    uint32_t mortek;
    uint32_t comRmt;
};

// Each number needs a row here, because the fields have no initializers of their own. Numbers may
// repeat within a dialect: in the second column, stop method and abort data are both 275, so a
// number does not identify its entry.
const Entry kDialects[] = {
    {&InstrumentCommands::m_nOk, 0, 0},
    {&InstrumentCommands::m_nUnknownCommand, 1011, 1011},
    {&InstrumentCommands::m_nNotSupported, NS, NS},
    {&InstrumentCommands::m_nReserved1, 3, 269},
    {&InstrumentCommands::m_nGetInfo, 6, 256},
    {&InstrumentCommands::m_nGetConfiguration, 20, 267},
    {&InstrumentCommands::m_nReserved2, 12, NS},
    {&InstrumentCommands::m_nEnterRemote, 10, NS},
    {&InstrumentCommands::m_nExitRemote, 11, NS},
    {&InstrumentCommands::m_nSetMethod, 22, 271},
    {&InstrumentCommands::m_nGetStatus, 21, 260},
    {&InstrumentCommands::m_nGetData, 17, 262},
    {&InstrumentCommands::m_nGetAlarm, 18, 261},
    {&InstrumentCommands::m_nReserved3, 14, 273},
    {&InstrumentCommands::m_nStopMethod, 16, 275},
    {&InstrumentCommands::m_nAbortData, NS, 275},
    {&InstrumentCommands::m_nAbortEvents, NS, NS},
    {&InstrumentCommands::m_nTriggerMethod, 15, 274},
    {&InstrumentCommands::m_nRequestExclusive, 42, NS},
    {&InstrumentCommands::m_nReserved4, 43, NS},
    {&InstrumentCommands::m_nGetDiagnosticString, NS, NS},
    {&InstrumentCommands::m_nReserved5, NS, NS},
    {&InstrumentCommands::m_nReserved6, NS, NS},
    {&InstrumentCommands::m_nGetParameter, NS, NS},
    {&InstrumentCommands::m_nSetParameter, 266, 266},
    {&InstrumentCommands::m_nGetTestResults, 277, 277},
    {&InstrumentCommands::m_nRunDiagnostic, 278, 278},
    {&InstrumentCommands::m_nResetInstrument, 269, 269},
    {&InstrumentCommands::m_nReserved7, NS, 259},
    {&InstrumentCommands::m_nReserved8, NS, 258},
    {&InstrumentCommands::m_nReserved9, NS, 264},
    {&InstrumentCommands::m_nSetSerialNumber, NS, kKeep},
};

}  // namespace

InstrumentCommands::InstrumentCommands(PeriodicAlarm* alarm, PeriodicStatus* status,
                                       PeriodicData* data, WireTrigger* wireTrigger,
                                       CommandData* configuration)
    : m_pAlarm(alarm),
      m_pStatus(status),
      m_pData(data),
      m_pWireTrigger(wireTrigger),
      m_pConfiguration(configuration),
      m_pInfo(std::make_unique<CMortekSystemInfo>()) {
    for (const Entry& entry : kDialects) this->*entry.number = entry.mortek;
}

InstrumentCommands::~InstrumentCommands() = default;

void InstrumentCommands::DefineComRmtCommands() {
    // Destroys the record made by the constructor; a pointer taken from m_pInfo before this call
    // is no longer valid.
    m_pInfo = std::make_unique<CComRmtSystemInfo>();
    for (const Entry& entry : kDialects) {
        // m_nSetSerialNumber thus keeps the 255 from construction unless a derived set has changed
        // it.
        if (entry.comRmt != kKeep) this->*entry.number = entry.comRmt;
    }
}
