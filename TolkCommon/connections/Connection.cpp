/*
 * Supplies a connection's default behaviour: the transport calls do no I/O and answer 0, and
 * Configure and open only set the state to Idle. GlobalExecuteTrigger restarts the run timer, from
 * which IsRunning and GetRunElapsedTime are answered. Status channels live in a list under
 * m_channelsLock, separate from each channel's own lock. SetIdentification has to come before
 * AddStatusChannel to have effect there, because its names go into the file names.
 */
#include "TolkCommon/connections/Connection.h"

#include "Platform/clock/Clock.h"
#include "Platform/com/Exceptions.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/channels/ChannelTransfer.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"

CConnection::CConnection(InstrumentCommands* commands, CommType type,
                         const std::string& configuration)
    : m_RunTimer(this, 0),
      m_strConfigName(configuration),
      m_pCommands(commands),
      m_CommType(type),
      m_pStopCollectionEvent(std::make_unique<tolk::Event>(tolk::Event::ManualReset, true)),
      m_pStoppedEvent(std::make_unique<tolk::Event>(tolk::Event::ManualReset, true)) {
    DiagnosticLog(DiagDebug, "DEBUG", "New CConnection: this=%p", static_cast<void*>(this));
}

CConnection::~CConnection() {
    m_pStopCollectionEvent.reset();
    m_pStoppedEvent.reset();
    m_pHelper.reset();
    RemoveStatusChannels();
}

bool CConnection::IsReady() {
    // Initial and Error count as ready too; just the two states named here do not.
    return m_State != Disconnected && m_State != Unavailable;
}

int CConnection::Reset() {
    return 0;
}

void CConnection::SetIdentification(const std::string& configuration, const std::string& typeName,
                                    int flags) {
    m_nFlags = flags;
    m_strTypeName = typeName;
    m_strConfigName = configuration;
}

int CConnection::Configure() {
    m_State = Idle;
    return 0;
}

int CConnection::open() {
    m_State = Idle;
    return 0;
}

int CConnection::close() {
    return 0;
}

int CConnection::GlobalExecuteTrigger() {
    m_RunTimer.Restart(0);
    return 0;
}

int CConnection::Transact(CInstrMsg* /*request*/, CInstrMsg* /*reply*/) {
    return 0;
}

int CConnection::read(int /*unused*/, void* /*buffer*/, int /*size*/) {
    return 0;
}

int CConnection::write(int /*unused*/, void* /*buffer*/, int /*size*/) {
    return 0;
}

bool CConnection::IsSupportedCommand(unsigned int command) const {
    // Without a command table every command is accepted.
    return !m_pCommands || m_pCommands->IsSupportedCommand(command);
}

void CConnection::SetRuntime(float minutes) {
    m_RunTimer.Stop();
    m_RunTimer.SetTimeout(minutes);
}

bool CConnection::IsRunning() {
    return !m_RunTimer.IsExpired();
}

float CConnection::GetRunElapsedTime() {
    return m_RunTimer.GetElapsedTime();
}

void CConnection::StopRunTimer() {
    m_RunTimer.Stop();
}

void CConnection::EnableRunTimer(bool enable) {
    m_RunTimer.Enable(enable);
}

void CConnection::Tickle() {
    m_dwLastActivity = tolk::GetClock().TickCount();
}

void CConnection::AddStatusChannel(const char* channel) {
    std::string folder;
    if (!GetHalvorTempPath(folder)) return;
    auto data = std::make_shared<CInstrumentChannelData>(channel);
    // Type A, configuration B and channel C at 14:05:09 give "A-B-C-140509.dat".
    std::string name =
        tolk::Format("%s-%s-%s-%s.dat", tolk::SanitizeName(m_strTypeName).c_str(),
                     tolk::SanitizeName(m_strConfigName).c_str(),
                     tolk::SanitizeName(data->ChannelName()).c_str(), ChannelFileTime().c_str());
    data->FilePath() = tolk::JoinPath(folder, name);
    // Held to the end of the method, so no other thread gets the channel from StatusChannel before
    // OpenFile has run.
    std::lock_guard lock(m_channelsLock);
    DiagnosticLog(DiagDebug, "DEBUG", "File %d: %s", static_cast<int>(m_StatusChannels.size()) + 1,
                  data->FilePath().c_str());
    m_StatusChannels.push_back(data);
    data->OpenFile();
}

void CConnection::RemoveStatusChannels() {
    std::vector<std::shared_ptr<CInstrumentChannelData>> channels;
    {
        std::lock_guard lock(m_channelsLock);
        // Emptied under the list lock but closed outside it, since each close can wait 5 seconds
        // for its channel; other threads can use the list meanwhile.
        channels.swap(m_StatusChannels);
    }
    for (const auto& channel : channels) CloseChannelFile(*channel, "RemoveStatusChannels");
}

int CConnection::StatusChannelCount() {
    std::lock_guard lock(m_channelsLock);
    return static_cast<int>(m_StatusChannels.size());
}

std::shared_ptr<CInstrumentChannelData> CConnection::StatusChannel(int index) {
    std::lock_guard lock(m_channelsLock);
    if (index < 0 || static_cast<size_t>(index) >= m_StatusChannels.size()) {
        throw CInvalidArgException();
    }
    // The shared pointer keeps the channel object alive for its holder even after
    // RemoveStatusChannels has taken it off the list and closed its file.
    return m_StatusChannels[static_cast<size_t>(index)];
}

const char* CConnection::DescribeState(State state) {
    static constexpr const char* kTexts[] = {"Initial", "Disconnected", "Unavailable",
                                             "Idle",    "Triggered",    "Error"};
    // The range test guards the array index. The texts follow the order of State, so a new state
    // needs its text at the same position.
    bool known = state >= Initial && state <= Error;
    return known ? kTexts[state] : "Undefined";
}
