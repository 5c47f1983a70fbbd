/*
 * Ties an instrument object to an entry of the connection table and forwards state, run and event
 * calls to it. The link is an id, not a pointer: GetConnection looks it up for each call, so an
 * entry that has gone shows up as null and the forwarders fall back to a neutral answer. Connect
 * obtains the id, opens the connection unless it was found in the table, and sets its state;
 * Disconnect or the destructor gives it up. A simulated instrument answers the questions about
 * state, readiness and presence without the table.
 */
#include "TolkCommon/instrument/Instrument.h"

#include "Platform/registry/RegistryValue.h"
#include "TolkCommon/connections/ConnectionServer.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/RegistryRead.h"

CInstrument::CInstrument(InstrumentCommands* commands, const std::string& name)
    : m_strName(name), m_RemoteWatchdog(this, 1.0f), m_pCommands(commands) {}

// The command set and the current method are not owned, so only their pointers are copied and both
// objects use the same ones.
CInstrument::CInstrument(const CInstrument& other)
    : m_nFastPollCount(other.m_nFastPollCount),
      m_lConnectionId(other.m_lConnectionId),
      m_strName(other.m_strName),
      m_RemoteWatchdog(other.m_RemoteWatchdog),
      m_pCommands(other.m_pCommands),
      m_nFlags(other.m_nFlags),
      m_bSoftwareTrigger(other.m_bSoftwareTrigger),
      m_pCurrentMethod(other.m_pCurrentMethod),
      m_bCreateNewConnection(other.m_bCreateNewConnection) {
    m_RemoteWatchdog.m_pInstrument = this;  // a copy watches the copy
}

CInstrument& CInstrument::operator=(const CInstrument& other) {
    m_nFastPollCount = other.m_nFastPollCount;
    m_lConnectionId = other.m_lConnectionId;
    m_strName = other.m_strName;
    m_RemoteWatchdog = other.m_RemoteWatchdog;
    // Must follow the assignment of the watchdog, so that an expiry acts on this object and not on
    // the source.
    m_RemoteWatchdog.m_pInstrument = this;
    m_pCommands = other.m_pCommands;
    m_nFlags = other.m_nFlags;
    m_bSoftwareTrigger = other.m_bSoftwareTrigger;
    m_pCurrentMethod = other.m_pCurrentMethod;
    m_bCreateNewConnection = other.m_bCreateNewConnection;
    return *this;
}

CInstrument::~CInstrument() {
    // The watchdog stops first, since its expiry action works on this instrument. After Disconnect
    // the id is 0, so GetConnection gives null and nothing is dropped here a second time.
    m_RemoteWatchdog.Stop();
    if (CConnection* connection = GetConnection()) CConnection::DropConnection(connection);
}

const char* CInstrument::InstrumentType() {
    return "?";
}

PeriodicStatus* CInstrument::CurrentStatus() {
    // Without a command set there are no records, so callers of these accessors must expect null.
    return m_pCommands ? m_pCommands->m_pStatus : nullptr;
}
PeriodicAlarm* CInstrument::CurrentAlarm() {
    return m_pCommands ? m_pCommands->m_pAlarm : nullptr;
}
CommandData* CInstrument::CurrentConfig() {
    return m_pCommands ? m_pCommands->m_pConfiguration : nullptr;
}
PeriodicData* CInstrument::CurrentData() {
    return m_pCommands ? m_pCommands->m_pData : nullptr;
}
CommandData* CInstrument::CurrentInfo() {
    return m_pCommands ? m_pCommands->m_pInfo.get() : nullptr;
}

bool CInstrument::IsSupportedCommand(unsigned int number) const {
    return m_pCommands && m_pCommands->IsSupportedCommand(number);
}

CConnection* CInstrument::GetConnection() {
    // Id 0 means not bound. The table has to be prepared before the lookup; if that fails, the
    // answer is the same null as for an unknown id.
    if (m_lConnectionId == 0 || !CConnection::PrepareConnectionsList()) return nullptr;
    return CConnection::Lookup(m_lConnectionId);
}

std::optional<int> CInstrument::Disconnect() {
    std::optional<int> left;
    if (CConnection* connection = GetConnection()) left = CConnection::DropConnection(connection);
    m_lConnectionId = 0;  // a second drop must not release another user's reference
    return left;
}

CConnection::State CInstrument::GetConnectionState() {
    // Tested before the lookup, so a simulated instrument reports Idle even when it has no
    // connection.
    if (IsFakeInstrument()) return CConnection::Idle;
    CConnection* connection = GetConnection();
    return connection ? connection->GetState() : CConnection::Disconnected;
}

void CInstrument::SetConnectionState(CConnection::State state) {
    CConnection* connection = GetConnection();
    // Setting the state it already has does nothing, which keeps the log to real changes.
    if (!connection || connection->GetState() == state) return;
    connection->SetState(state);
    DiagnosticLog(DiagEvent, "DEBUG", "Connection(%s) 0x%08lx Setting %s", InstrumentType(),
                  static_cast<unsigned long>(m_lConnectionId), CConnection::DescribeState(state));
}

bool CInstrument::IsReady() {
    if (IsFakeInstrument()) return true;
    CConnection* connection = GetConnection();
    return connection && connection->IsReady();
}

bool CInstrument::IsPresent() {
    if (IsFakeInstrument()) return true;
    CConnection* connection = GetConnection();
    return connection && connection->IsPresent();
}

void CInstrument::SetRunEnabled(bool enabled) {
    // RunWasEnabled of the connection returns a reference, so this assignment writes the flag that
    // RunWasEnabled below reads.
    if (CConnection* connection = GetConnection()) connection->RunWasEnabled() = enabled;
}

bool CInstrument::RunWasEnabled() {
    CConnection* connection = GetConnection();
    return connection && connection->RunWasEnabled();
}

bool CInstrument::IsRunning() {
    // Unlike IsReady and IsPresent, this has no shortcut for a simulated instrument: without a
    // connection it is not running.
    CConnection* connection = GetConnection();
    return connection && connection->IsRunning();
}

float CInstrument::GetRunElapsedTime() {
    CConnection* connection = GetConnection();
    return connection ? connection->GetRunElapsedTime() : 0;
}

void CInstrument::EnableRuntimeClock(bool enable) {
    CConnection* connection = GetConnection();
    if (!connection) return;
    connection->EnableRunTimer(enable);
    DiagnosticLog(DiagEvent, "DEBUG", "Runtime clock %sabled", enable ? "en" : "dis");
}

void CInstrument::StopRuntimeClock() {
    if (CConnection* connection = GetConnection()) connection->StopRunTimer();
}

tolk::Event* CInstrument::GetStopCollectionEventPtr() {
    CConnection* connection = GetConnection();
    return connection ? connection->GetStopCollectionEventPtr() : nullptr;
}

tolk::Event* CInstrument::GetStoppedEventPtr() {
    CConnection* connection = GetConnection();
    return connection ? connection->GetStoppedEventPtr() : nullptr;
}

int CInstrument::Connect(const std::string& configuration, CommType type, int flags,
                         CConnection* custom) {
    // Stays -1 when no connection could be had. An exception is swallowed below, and the caller
    // then gets the value reached so far, -1 if open had not yet returned.
    int result = -1;
    try {
        // Stored before anything else because IsReady and IsPresent below test the simulated flag
        // in it.
        m_nFlags = flags;
        DiagnosticLog(DiagDebug, "DEBUG", "Connect( %.30s )", configuration.c_str());
        bool found = false;
        // A connection dropped elsewhere leaves an id the table no longer
        // holds; ids are never reused, so the instrument connects anew.
        if (m_lConnectionId != 0 && !GetConnection()) m_lConnectionId = 0;
        // An instrument that still holds a valid id skips this; found then stays false, and its
        // connection is configured and opened again below.
        if (m_lConnectionId == 0 && CConnection::PrepareConnectionsList()) {
            CConnectionServer server;
            m_lConnectionId = server.MakeConnection(configuration, type, m_pCommands, custom,
                                                    m_bCreateNewConnection, &found);
        }
        // The table already had a connection for this configuration, so it is shared as it stands:
        // no new identification, no second open and no change of its state.
        if (found) {
            result = 0;
        } else {
            if (CConnection* connection = GetConnection()) {
                connection->SetIdentification(configuration, m_strName, flags);
                connection->Configure();
                result = connection->open();
            }
            // The state follows from what the connection reports after open, not from the result
            // of open: ready gives Idle, present but not ready gives Unavailable, neither gives
            // Disconnected. With flag 2 IsReady is true at once, so the state becomes Idle.
            if (IsReady()) {
                DiagnosticLog(DiagDebug, "DEBUG",
                              "Changing to CConnection::Idle in CInstrument::Connect");
                SetConnectionState(CConnection::Idle);
            } else {
                SetConnectionState(IsPresent() ? CConnection::Unavailable
                                               : CConnection::Disconnected);
            }
        }
        ReadRemoteModePeriod();
    } catch (...) {
    }
    return result;
}

void CInstrument::ReadRemoteModePeriod() {
    // The default goes in first, so a missing key, a failed read or a value that is not a DWORD
    // leaves 1.0. A stored DWORD of 5 makes it 5.0.
    m_RemoteWatchdog.SetTimeout(1.0f);
    tolk::RegistryValue value;
    const std::string key = std::string(kInstrumentsRegistryKey) + "\\" + m_strName;
    if (tolk::ReadRegistryValue(key, "ModeCheckPeriodMinutes", tolk::kRegistryBufferSize, value) !=
        tolk::RegistryStatus::Ok)
        return;
    if (auto minutes = value.Dword()) m_RemoteWatchdog.SetTimeout(static_cast<float>(*minutes));
}
