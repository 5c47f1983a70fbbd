// Runs and remote mode of an instrument: trigger, abort, stop, entering and
// leaving remote mode, and the check for status polls that come too fast.
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

// A poll this close to the previous one counts as fast: 0.01 minute.
constexpr uint32_t kFastPollGapMs = 600;
constexpr int kFastPollsInARow = 15;

}  // namespace

// A run time of zero or less leaves the connection's run time and clock as they are. A positive
// one is set before the trigger goes out. The state becomes Triggered only when the trigger
// reports 0.
bool CInstrument::Trigger(float runTime) {
    CConnection* connection = GetConnection();
    if (!connection) return false;
    if (runTime > 0) {
        connection->SetRuntime(runTime);
        EnableRuntimeClock(true);
    }
    if (connection->GlobalExecuteTrigger() != 0) return false;
    SetConnectionState(CConnection::Triggered);
    return true;
}

// Data and events are aborted independently: an unsupported or failed first abort does not keep
// the second from being sent. Results are not reported.
void CInstrument::AbortCurrentRun() {
    if (!m_pCommands) return;
    const struct {
        unsigned int command;
        const char* unsupported;
    } aborts[] = {{m_pCommands->m_nAbortData, "AbortData not supported?"},
                  {m_pCommands->m_nAbortEvents, "AbortEvents not supported?"}};
    for (const auto& abort : aborts) {
        if (!IsSupportedCommand(abort.command)) {
            DiagnosticLog(DiagDebug, "AbortCurrentRun", "%s", abort.unsupported);
            continue;
        }
        CInstrMsg request("Abort");
        CInstrMsg reply("Abort");
        request.BuildRequest(abort.command);
        SendRequest(&request, &reply);
    }
}

void CInstrument::StopMethod(bool flag) {
    if (!m_pCommands) return;
    CInstrMsg request("StopMethod");
    CInstrMsg reply("StopMethod");
    uint8_t value = flag ? 1 : 0;
    request.GetStream() += value;
    request.BuildRequest(m_pCommands->m_nStopMethod);
    SendRequest(&request, &reply);
}

bool CInstrument::EnterRemoteMode(bool enter) {
    try {
        if (!m_pCommands) return false;
        const unsigned int command =
            enter ? m_pCommands->m_nEnterRemote : m_pCommands->m_nExitRemote;
        // Entering restarts the watchdog before the support check, so it also runs for an
        // instrument that has no such command. That case counts as success and sends nothing.
        if (enter) m_RemoteWatchdog.Restart(0);
        if (!IsSupportedCommand(command)) return true;
        if (!enter) m_RemoteWatchdog.Stop();
        // The watchdog has already been changed at this point, so false here does not mean that
        // nothing happened.
        if (!IsReady()) return false;
        CInstrMsg request(enter ? "EnterRemote" : "ExitRemote");
        CInstrMsg reply("Remote");
        request.BuildRequest(command);
        return SendRequest(&request, &reply) &&
               static_cast<uint32_t>(reply.GetErrorCode()) == m_pCommands->m_nOk;
    } catch (...) {
        return false;
    }
}

// Counts consecutive short gaps. With polls 200 ms apart the first 14 calls return false, and the
// 15th and later ones return true and log. One gap of 600 ms or more starts the count again, and
// so does a gap of 0, which is not taken as a fast poll.
bool CInstrument::IsPolledAtHighFrequency() {
    const uint32_t gap = m_RemoteWatchdog.GetElapsedMilliseconds();
    if (gap == 0 || gap >= kFastPollGapMs) {
        m_nFastPollCount = 0;
        return false;
    }
    if (++m_nFastPollCount < kFastPollsInARow) return false;
    DiagnosticLog(DiagDebug, "DEBUG", "High frequency polling detected!!!");
    return true;
}
