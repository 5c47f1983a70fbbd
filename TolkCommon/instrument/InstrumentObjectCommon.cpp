// The module object's life, its status and the commands it sends.
#include "TolkCommon/instrument/InstrumentObjectCommon.h"

#include "Platform/clock/Clock.h"
#include "Platform/os/ComputerName.h"
#include "TolkCommon/instrument/ConnectionStatus.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkCommon/packets/InstrumentCommands.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/DiagnosticTimers.h"

namespace {

// What SetUp waits after connecting, for the instrument to settle.
constexpr uint32_t kSetUpSettleMs = 1000;

}  // namespace

// The starting values come from the member initialisers in the class. The instrument pointer
// starts as null, which is why SetUp, UpdateState, DoCommand and PostAlarm(float) test it first.
InstrumentObjectCommon::InstrumentObjectCommon() = default;

InstrumentObjectCommon::~InstrumentObjectCommon() {
    // Has to come before the delete, while the instrument still exists; unlike delete, the call
    // needs the null test.
    if (m_pInstrument) m_pInstrument->RetireRemoteWatchdog();
    delete m_pInstrument;
    delete m_pCommands;
    SysFreeString(m_bstrContext);
    SysFreeString(m_bstrConfigSnapshot);
    ClearAlarms();
}

bool InstrumentObjectCommon::GetConfiguration() {
    return true;
}

void InstrumentObjectCommon::SnapshotXML(bool) {}

// Returns string literals, so nothing is to be freed. UNKNOWN and values outside the list share
// the default.
const char* InstrumentObjectCommon::StrInstrStatus(_InstrStatus status) {
    switch (status) {
        case INSTR_NOTFOUND:
            return "NOTFOUND";
        case INSTR_INITIALIZING:
            return "INITIALIZING";
        case INSTR_IDLE:
            return "IDLE";
        case INSTR_READYTOTRIGGER:
            return "READYTOTRIGGER";
        case INSTR_BUSY:
            return "BUSY";
        case INSTR_RUNNING:
            return "RUNNING";
        case INSTR_FAILED:
            return "FAILED";
        case INSTR_INDIAG:
            return "INDIAG";
        case INSTR_TERMINATED:
            return "TERMINATED";
        default:
            return "UNKNOWN";
    }
}

_InstrStatus InstrumentObjectCommon::GetInstrStatus() {
    // Writes the member directly, so this change from UNKNOWN to IDLE leaves no line in the log.
    if ((m_nFlags & kSimulatedFlag) && m_Status == INSTR_UNKNOWN) m_Status = INSTR_IDLE;
    return m_Status;
}

void InstrumentObjectCommon::SetInstrStatus(_InstrStatus status) {
    if (status == m_Status) return;
    if (status != INSTR_UNKNOWN) {
        const char* category = m_strConfigName.c_str();
        auto logLine = [category](const std::string& line) {
            DiagnosticLog(DiagDebug, category, "%s", line.c_str());
            PerformanceLog(category, "%s", line.c_str());
        };
        // Entering READYTOTRIGGER writes two lines, this one and the general one below. Going from
        // READYTOTRIGGER to IDLE writes one special line in place of the general one.
        if (status == INSTR_READYTOTRIGGER) logLine("Changing to READYTOTRIGGER");
        if (m_Status == INSTR_READYTOTRIGGER && status == INSTR_IDLE)
            logLine("Changing from READYTOTRIGGER back to IDLE");
        else
            logLine(std::string("SetInstrStatus() changing ") + StrInstrStatus(m_Status) + " --> " +
                    StrInstrStatus(status));
    }
    m_Status = status;
}

void InstrumentObjectCommon::UpdateState() {
    // Calling GetInstrStatus first also turns a simulated module's UNKNOWN into IDLE, before
    // m_Status is passed on below.
    if (GetInstrStatus() == INSTR_TERMINATED || !m_pInstrument) return;
    CInstrument& instrument = *m_pInstrument;
    // An empty result means that the connection state calls for no change, and the status stays.
    // The run flag is passed as a callable, so it is read only if StatusForConnection asks for it.
    if (const std::optional<_InstrStatus> status =
            StatusForConnection(instrument.GetConnectionState(), StatusFollower::Standalone,
                                m_Status, [&instrument] { return instrument.RunWasEnabled(); }))
        SetInstrStatus(*status);
}

void InstrumentObjectCommon::SetUp(CommType type, CConnection* connection) {
    if (!m_pInstrument || m_pInstrument->IsReady()) return;
    m_pInstrument->Connect(m_strConfigName, type, m_nFlags, connection);
    // Success is judged by IsReady after the attempt, not by a result of Connect. The result of
    // GetConfiguration is not used.
    if (m_pInstrument->IsReady())
        GetConfiguration();
    else
        SetInstrStatus(INSTR_FAILED);
    // Blocks the calling thread after a failed attempt too; only the early return above skips the
    // wait.
    tolk::GetClock().SleepMs(kSetUpSettleMs);
}

HRESULT InstrumentObjectCommon::DoCommand(unsigned int command) {
    // Logged before the instrument is tested, so a command that cannot be sent appears as well.
    // Command 5 is shown as 0x05.
    DiagnosticLog(DiagError, "Command", "DoCommand 0x%02X", command);
    if (!m_pInstrument) return E_FAIL;
    CInstrMsg request;
    CInstrMsg reply;
    request.BuildRequest(command);
    // The reply is dropped; callers learn only whether the request succeeded.
    return m_pInstrument->SendRequest(&request, &reply) ? S_OK : E_FAIL;
}

const char* InstrumentObjectCommon::SystemName() {
    // The pointer returned belongs to m_strSystemName and is valid only until that string changes.
    if (m_strSystemName.empty()) m_strSystemName = tolk::ComputerName();
    return m_strSystemName.c_str();
}
