/*
 * Runs the life of a bus module for adapters that supply the connection and address: Identify sets
 * up the connection, PrepareMethodDownload or the first GetStatus binds the address, and later
 * polls read the status. The flag `statusRead` carries the binding between these calls, and a
 * failed poll clears it so that the next one binds again. Simulated modules skip the bus
 * throughout.
 */
#include "TolkInstr/driver/DriverInstrObjectCommon.h"

#include "Platform/gpib/Gpib.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

// Whether the calling thread's last bus call failed because no bus could be
// reached (the bus program gone, or silent beyond its patience).
bool BusNotReached() {
    // The bus state belongs to the thread's latest call, so this has to be asked before another
    // bus call replaces it. The error code counts only while the ERR bit is set.
    return (tolk::ibsta() & tolk::ERR) && tolk::iberr() == tolk::ENEB;
}

// Why the calling thread's last bus call failed.
std::string BusFailureCause() {
    // Without the ERR bit the bus call itself went through, so the error code says nothing about
    // the failure.
    if (!(tolk::ibsta() & tolk::ERR)) return "no answer";
    switch (tolk::iberr()) {
        case tolk::ENEB:
            return CModuleInstrObjectCommon::kNoBusCause;
        case tolk::EABO:
            return "timed out";
        case tolk::ENOL:
            return "no listener";
        default:
            return tolk::Format("bus error %d", tolk::iberr());
    }
}

}  // namespace

CDriverInstrObjectCommon::CDriverInstrObjectCommon(CModuleSystem* owner, int slot)
    : CModuleInstrObjectCommon(owner, slot) {
    m_strTypeName = kModelCode;
}

bool CDriverInstrObjectCommon::Identify(const std::string& configurationName, int options) {
    online = true;
    // A simulated module reads nothing: its records hold what it shows.
    m_readSinceIdentify = (options & kSimulatedFlag) != 0;
    m_strConfigName = configurationName;
    // A simulated module keeps its flags and returns before a connection is made.
    if ((options & kSimulatedFlag) != 0) {
        m_nFlags = options;
        return true;
    }
    SetUp(CommCustom, MakeConnection(configurationName), options);
    return true;
}

bool CDriverInstrObjectCommon::PrepareMethodDownload() {
    // An address bound by an earlier poll or download is not bound again. A failed binding leaves
    // `statusRead` false, so the next download tries once more.
    if (IsSimulated() || statusRead) return true;
    online = BindAddress();
    statusRead = online;
    return online;
}

std::string CDriverInstrObjectCommon::Address() {
    return tolk::Format("bus address %d", BusAddress());
}

bool CDriverInstrObjectCommon::StatusHasErrors() {
    PeriodicStatus* status = m_pInstrument->CurrentStatus();
    return status && status->HaveErrors();
}

// The plain driver has no short poll; false sends GetStatus on to the full status read. An
// override that answers true must fill in the state itself.
bool CDriverInstrObjectCommon::ShortPoll(int*) {
    return false;
}

bool CDriverInstrObjectCommon::GetStatus(int* state, bool* hasErrors) {
    *state = 0;
    *hasErrors = false;
    transportLost = false;
    try {
        if (IsSimulated()) {
            *state = GetInstrStatus();
            return online;
        }
        if (!statusRead) {
            online = BindAddress();
            // Set even when the binding failed; the offline branch below clears it again.
            statusRead = true;
        }
        // A successful short poll ends here, before the error check, UpdateState and the mark that
        // a status has been read.
        if (online && ShortPoll(state)) return true;
        // A binding that failed on the bus ends the poll there.
        if (online) online = m_pInstrument->AcquireInstrumentStatus();
        if (!online) {
            // The cause is taken right after the failed call, while the thread's bus state still
            // describes it. The text reads, for example, "bus address 5: timed out".
            transportLost = BusNotReached();
            readFailure =
                tolk::Format("bus address %d: %s", BusAddress(), BusFailureCause().c_str());
            *state = INSTR_UNKNOWN;
            statusRead = false;
            return false;
        }
        m_readSinceIdentify = true;
        if (StatusHasErrors()) {
            DiagnosticLog(DiagDebug, "DEBUG", "%s GetStatus indicates ERROR", LogName().c_str());
            *hasErrors = true;
        } else if (GetInstrStatus() == INSTR_FAILED) {
            // A module marked as failed whose status no longer has errors goes back to unknown,
            // and UpdateState then works from there.
            SetInstrStatus(INSTR_UNKNOWN);
        }
        UpdateState();
        *state = GetInstrStatus();
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "%s GetStatus failed on generic EXCEPTION",
                      LogName().c_str());
    }
    // After an exception this is the online value reached before the throw, so an exception alone
    // doesn't take the module offline.
    return online;
}

bool CDriverInstrObjectCommon::GetPendingAlarms() {
    if (m_pInstrument->GetAlarm()) PostAlarm();
    return true;
}

int CDriverInstrObjectCommon::PostAlarm() {
    PeriodicAlarm* alarm = m_pInstrument->CurrentAlarm();
    // An alarm of level 0 is not posted: the count stays as it is. Any other level is entered as
    // an error.
    if (!alarm || alarm->Level() == 0) return ErrorList().m_nAlarmCount;
    return AppendAlarmEntry(eInstrAlarmError, alarm->Text());
}

std::string CDriverInstrObjectCommon::Where() {
    return tolk::Format("bus address %d", BusAddress());
}
