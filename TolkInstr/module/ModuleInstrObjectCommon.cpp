/*
 * Supplies the shared behaviour of module adapters: connecting, following the connection state,
 * counting failed polls, collecting alarms and sending commands. Most of it works through
 * m_pInstrument, which may be null, and through the owning system, which may be null too; the
 * small accessors give neutral answers in that case. Alarms run from ReadPendingAlarms through the
 * adapter's own PostAlarm, which can use PostCurrentAlarm and AppendAlarmEntry to reach the list
 * that ErrorList selects. Operations a module does not override succeed or do nothing.
 */
#include "TolkInstr/module/ModuleInstrObjectCommon.h"

#include <new>

#include "Platform/com/ComError.h"
#include "Platform/com/Exceptions.h"
#include "Platform/text/Format.h"
#include "TolkCommon/connections/EthernetConnection.h"
#include "TolkCommon/connections/EthernetWinHttpConnection.h"
#include "TolkCommon/instrument/ConnectionStatus.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/packets/HStream.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/module/ModuleSystem.h"

CModuleInstrObjectCommon::CModuleInstrObjectCommon(CModuleSystem* owner, int slot)
    : system(owner), slotIndex(slot) {}

void CModuleInstrObjectCommon::UpdateState() {
    if (IsSimulated()) return;
    const _InstrStatus current = GetInstrStatus();
    if (current == INSTR_FAILED)
        DiagnosticLog(DiagDebug, "DEBUG", "UpdateState called with status FAILED");
    if (current == INSTR_FAILED || current == INSTR_TERMINATED || !m_pInstrument) return;
    // The run-enabled flag is passed as a callable, so it is looked up only if the decision asks
    // for it. An empty answer leaves the state as it is.
    if (const std::optional<_InstrStatus> status =
            StatusForConnection(m_pInstrument->GetConnectionState(), StatusFollower::Module,
                                current, [this] { return SystemRunWasEnabled(); }))
        SetInstrStatus(*status);
}

bool CModuleInstrObjectCommon::PrepareMethodDownload() {
    if (online || IsSimulated()) return true;
    if (!m_pInstrument) return false;
    // SetUp reports nothing back and swallows what is thrown inside it; the status read that
    // follows decides whether the module counts as online.
    SetUp(CommEthernet, nullptr, m_nFlags);
    online = m_pInstrument->AcquireInstrumentStatus();
    statusRead = online;
    return online;
}

std::string CModuleInstrObjectCommon::Address() {
    // Without an instrument the connection is null, both casts give null and the address is empty.
    CConnection* connection = m_pInstrument ? m_pInstrument->GetConnection() : nullptr;
    if (auto* winHttp = dynamic_cast<CEthernetWinHttpConnection*>(connection))
        return winHttp->Address();
    if (auto* ethernet = dynamic_cast<CEthernetConnection*>(connection)) return ethernet->Address();
    return {};
}
bool CModuleInstrObjectCommon::EnableRunPassThrough(bool, float) {
    return true;
}
bool CModuleInstrObjectCommon::AppendStatusDetail(BSTR*) {
    return true;
}
bool CModuleInstrObjectCommon::RunFunctions(BSTR) {
    return true;
}
bool CModuleInstrObjectCommon::SetPump(bool) {
    return true;
}
// The empty defaults from here on do not write their output arguments, so a caller has to
// initialise them beforehand.
void CModuleInstrObjectCommon::GetChannels(BSTR, LONG*, _InstrChannelInfo**) {}
void CModuleInstrObjectCommon::SpecifyChannels(LONG, LONG) {}
void CModuleInstrObjectCommon::GetData(LONG, VARIANT*, bool*) {}
void CModuleInstrObjectCommon::SetDataFormat(_InstrDataFormat) {}
void CModuleInstrObjectCommon::RetrieveMethod(BSTR*) {}
void CModuleInstrObjectCommon::SupplyMethodParameters(LONG) {}
void CModuleInstrObjectCommon::PrintMethodParameters(LONG, LONG, BSTR*) {}
void CModuleInstrObjectCommon::PrintFunction(LONG, LONG, LONG, BSTR*) {}
void CModuleInstrObjectCommon::PrintMethod(BSTR, LONG, _InstrPrintType, BSTR*) {}
bool CModuleInstrObjectCommon::RequestExclusive(LONG, bool*, LONG) {
    return true;
}
bool CModuleInstrObjectCommon::ReleaseExclusive() {
    return true;
}
void CModuleInstrObjectCommon::AtMethodConditions(bool* atConditions) {
    if (atConditions) *atConditions = true;
}

void CModuleInstrObjectCommon::SetUp(CommType type, CConnection* connection, int options) {
    try {
        // The flags are stored before anything else because IsSimulated reads them, and they are
        // kept even when there is no instrument.
        m_nFlags = options;
        if (!m_pInstrument) return;
        // A simulated module goes through Connect on every call, a real one only while it is not
        // ready. The configuration is read only once the instrument reports ready.
        if (IsSimulated() || !m_pInstrument->IsReady()) {
            m_pInstrument->Connect(m_strConfigName, type, m_nFlags, connection);
            if (m_pInstrument->IsReady()) GetConfiguration();
        }
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "SetUp: Exception");
    }
}

bool CModuleInstrObjectCommon::RetryAllowed(bool statusWasRead) {
    if (statusWasRead) {
        retryCount = 0;
        return true;
    }
    // With a limit of 2, failed polls bring the count to 1 and 2 (true) and then to 3 (false).
    // From there this line answers false without counting on, so the counter cannot overflow
    // during a long outage.
    if (retryCount > retryLimit) return false;
    return ++retryCount <= retryLimit;
}

bool CModuleInstrObjectCommon::MarkLost() {
    // The disconnect is repeated on every call; only the report is limited to the first, through
    // failureReported, which this method does not reset.
    if (m_pInstrument) m_pInstrument->SetConnectionState(CConnection::Disconnected);
    if (failureReported) return false;
    failureReported = true;
    return true;
}

CZolanSystemMethod* CModuleInstrObjectCommon::SystemMethod() const {
    return system ? system->SystemMethod() : nullptr;
}

bool CModuleInstrObjectCommon::SystemRunWasEnabled() const {
    return system && system->RunWasEnabled();
}

InstrumentObjectCommon& CModuleInstrObjectCommon::ErrorList() {
    return system ? static_cast<InstrumentObjectCommon&>(*system) : *this;
}

float CModuleInstrObjectCommon::SystemRunTime() const {
    return system ? system->runTime : 0.0f;
}

bool CModuleInstrObjectCommon::SystemIsRunning() const {
    return system && system->GetInstrStatus() == INSTR_RUNNING;
}

int CModuleInstrObjectCommon::AppendAlarmEntry(int level, const char* alarmText) {
    InstrumentObjectCommon& list = ErrorList();
    const std::string text = tolk::Format("%s (%s)", alarmText, moduleName.c_str());
    // The module name is already in the text when the list is searched. When the list is full or
    // holds the entry, the count is returned unchanged and nothing is logged.
    if (list.m_nAlarmCount >= kMaxAlarms || HoldsErrorEntry(list, level, text.c_str()))
        return list.m_nAlarmCount;
    const int count = AddErrorEntry(list, level, text.c_str());
    DiagnosticLog(DiagServiceAlarm, AlarmLevelText(level), "%s", text.c_str());
    return count;
}

int CModuleInstrObjectCommon::PostCurrentAlarm() {
    PeriodicAlarm* alarm = m_pInstrument ? m_pInstrument->CurrentAlarm() : nullptr;
    if (!alarm) return ErrorList().m_nAlarmCount;
    int level = 0;
    switch (alarm->Level()) {
        case 1:
            level = eInstrAlarmError;
            break;
        case 2:
            level = eInstrAlarmWarning;
            break;
        case 3:
            level = eInstrAlarmInfo;
            break;
        default:
            break;
    }
    return AppendAlarmEntry(level, alarm->Text());
}

bool CModuleInstrObjectCommon::ReadPendingAlarms(const char* category) {
    // The pointer is fetched once and used for the whole loop, which relies on GetAlarm refilling
    // this same record in place.
    PeriodicAlarm* alarm = m_pInstrument ? m_pInstrument->CurrentAlarm() : nullptr;
    // A poll that sends no request leaves the record's read flag as the last
    // request left it; clearing it first ends the loop on a poll without a
    // new record.
    auto readNext = [&] {
        if (!alarm) return false;
        alarm->WasRead() = false;
        m_pInstrument->GetAlarm();
        return alarm->WasRead() && *alarm->Text() != '\0';
    };
    while (readNext()) {
        DiagnosticLog(DiagDebug, category, "Alarm was read: %d:%s:%d", alarm->WasRead() ? 1 : 0,
                      alarm->Text(), alarm->Level());
        // The alarm must be posted before the next round, which clears the read flag and may
        // overwrite the text.
        PostAlarm();
    }
    // The state is brought up to date even when no alarm was read or there is no instrument; the
    // answer is true in those cases as well.
    UpdateState();
    return true;
}

bool CModuleInstrObjectCommon::Guarded(const char* hresultText, const char* otherText,
                                       const std::function<bool()>& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        throw ComError(E_OUTOFMEMORY);
    } catch (const CMemoryException&) {
        throw ComError(E_OUTOFMEMORY);
    } catch (const ComError& error) {
        // An out-of-memory ComError passes on unchanged, so callers see one form of that failure
        // whichever of the three types the step threw.
        if (error.Error() == E_OUTOFMEMORY) throw;
        // The code is narrowed to 32 unsigned bits before it is widened. Where long has 64 bits, a
        // negative code such as 0x80004005 would otherwise print as 0xffffffff80004005.
        DiagnosticLog(DiagError, "Exception", "%s 0x%lx", hresultText,
                      static_cast<unsigned long>(static_cast<uint32_t>(error.Error())));
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "%s", otherText);
    }
    return false;
}

bool CModuleInstrObjectCommon::SendModuleCommand(unsigned int command,
                                                 const std::function<void(HStream&)>& encode) {
    // This return and the one for a payload that does not fit leave requestUndelivered as the
    // previous command set it.
    if (!m_pInstrument || !m_pCommands) return false;
    CInstrMsg request;
    CInstrMsg reply;
    if (encode) {
        // The payload goes into the request's stream before BuildRequest is called with the
        // command number.
        encode(request.GetStream());
        if (request.GetStream().Failed()) {
            DiagnosticLog(DiagError, "Exception", "%s: request %u does not fit, not sent",
                          moduleName.c_str(), command);
            return false;
        }
    }
    request.BuildRequest(command);
    // Separates two kinds of false: no reply at all sets the flag, while a reply with another code
    // than m_nOk clears it.
    requestUndelivered = !m_pInstrument->SendRequest(&request, &reply);
    if (requestUndelivered) return false;
    return static_cast<uint32_t>(reply.GetErrorCode()) == m_pCommands->m_nOk;
}

std::string CModuleInstrObjectCommon::DescribeReadFailure(CConnection* connection) {
    if (auto* winHttp = dynamic_cast<CEthernetWinHttpConnection*>(connection))
        return winHttp->DescribeLastFailure();
    if (auto* ethernet = dynamic_cast<CEthernetConnection*>(connection))
        return ethernet->DescribeLastFailure();
    return {};
}

// Reads the connection itself instead of calling Address, so an adapter that overrides Address
// does not change this answer.
std::string CModuleInstrObjectCommon::Where() {
    CConnection* connection = m_pInstrument ? m_pInstrument->GetConnection() : nullptr;
    if (auto* winHttp = dynamic_cast<CEthernetWinHttpConnection*>(connection))
        return winHttp->Address();
    if (auto* ethernet = dynamic_cast<CEthernetConnection*>(connection)) return ethernet->Address();
    return {};
}
