/*
 * Picks the pump at start-up and carries the program's exchanges with it. InitApplication finds
 * the pumps that are present, selects one and addresses the Remote while holding that pump's
 * mutex. Later exchanges go through Transfer, which takes the mutex if asked, lets Exchange choose
 * the Remote call, and keeps the error code and the reply state for afterwards.
 */
#include "IxtalDiagnostics/core/DiagnosticsApp.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "IxtalDiagnostics/core/DiagPacket.h"
#include "Platform/clock/Clock.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace ixtal {

namespace {

void ShowMessage(const char* text) {
    tolk::ShowMessageBox(text, "", tolk::MessageBoxIcon::Default);
}

}  // namespace

CVordelDiagnosticsApp::CVordelDiagnosticsApp() = default;
CVordelDiagnosticsApp::~CVordelDiagnosticsApp() = default;

bool CVordelDiagnosticsApp::InitApplication(const std::string& commandLine) {
    m_pumps = ReadPumpTable();
    if (std::none_of(m_pumps.begin(), m_pumps.end(),
                     [](const PumpConfiguration& pump) { return pump.Usable(); })) {
        ShowMessage("No Ixtal pumps configured!");
        return false;
    }
    for (int n = 1; n <= kPumpCount; ++n) {
        const PumpConfiguration& pump = Pump(n);
        // The mutex is created last, only for a usable pump with an address; if that fails, the
        // pump counts as absent.
        m_present[n - 1] = pump.Usable() && !pump.url.empty() && m_mutexes[n - 1].Create(pump.url);
    }
    const int selected = SelectPump(m_present, RequestedPump(commandLine));
    m_currentPump = selected;
    // No selected pump is not a failure: the program starts with no current mutex, and locking
    // transfers return 0.
    if (selected == 0) return true;
    m_currentMutex = &m_mutexes[selected - 1];
    if (!LockCurrent()) return true;
    tolk::GetClock().SleepMs(kStartDelayMs);
    m_remote.SetCommunicationType(CommunicationType::Ethernet);
    if (m_remote.SetAddress(Pump(selected).url) == 0) {
        ShowMessage("Failed to open Ethernet connection!!!");
    }
    UnlockCurrent();
    return true;
}

bool CVordelDiagnosticsApp::AnyPumpPresent() const {
    return std::find(m_present.begin(), m_present.end(), true) != m_present.end();
}

bool CVordelDiagnosticsApp::LockCurrent() {
    return Lock(m_currentMutex);
}

// The exit request is passed as a condition so that a wait for a mutex held elsewhere can end when
// the program does.
bool CVordelDiagnosticsApp::Lock(CNamedMutex* mutex) {
    return mutex != nullptr && mutex->Lock([this] { return ExitRequested(); });
}

void CVordelDiagnosticsApp::UnlockCurrent() {
    if (CNamedMutex* mutex = m_currentMutex) mutex->Unlock();
}

int CVordelDiagnosticsApp::Transfer(int direction, int command, DiagPacket* request,
                                    DiagPacket* reply, bool lock) {
    ++m_waiting;
    // The pointer is read once, so the mutex unlocked below is the one locked here even if the
    // current mutex is changed meanwhile.
    CNamedMutex* mutex = m_currentMutex;
    if (lock && !Lock(mutex)) {
        --m_waiting;
        return 0;
    }
    m_transferBusy = true;
    m_active = 1;
    --m_waiting;
    std::optional<int> result;
    try {
        result = Exchange(direction, command, request, reply);
    } catch (const std::exception& e) {
        // The exception becomes result 0 so that the busy flag is still cleared and the mutex
        // released.
        DiagnosticLog(DiagError, "Diag", "Transfer of command %d failed: %s", command, e.what());
        result = 0;
    }
    m_lastErrorCode = result.value_or(0) == 0 ? m_remote.GetLastErrorCode() : 0;
    m_transferBusy = false;
    if (lock) mutex->Unlock();
    m_active = 0;
    // A reply carrying an error code still proves the pump answers, so only result 0 with code 0
    // counts as missing. An empty result, where nothing went out, leaves the reply state alone. A
    // mutex taken here is already released when the message appears.
    if (result) NoteReply(*result != 0 || m_lastErrorCode != 0);
    return result.value_or(0);
}

std::optional<int> CVordelDiagnosticsApp::Exchange(int direction, int command, DiagPacket* request,
                                                   DiagPacket* reply) {
    if (direction == 1) {
        if (request != nullptr && reply == nullptr) {
            return m_remote.SendData(command, request, kReplyDelayMs);
        }
        if (request == nullptr && reply == nullptr) return m_remote.SendCommand(command);
        // Also reached with a reply but no request; request is then null.
        return m_remote.SendAndReceiveData(command, request, reply, kReplyDelayMs);
    }
    if (direction == 0 && m_pollingEnabled) {
        return m_remote.ReceiveData(command, reply, kReplyDelayMs);
    }
    return std::nullopt;
}

void CVordelDiagnosticsApp::NoteReply(bool replied) {
    if (replied) {
        m_replyMissing = false;
    } else if (!m_replyMissing) {
        // The flag is set before the message and holds back repeats: missing, missing, replied,
        // missing shows it at the first and the fourth.
        m_replyMissing = true;
        ShowMessage("Ethernet communication failure!");
    }
}

int CVordelDiagnosticsApp::GetLastErrorCode() {
    return std::exchange(m_lastErrorCode, 0);
}

std::string CVordelDiagnosticsApp::SerialNumber() const {
    // The copy is made under the lock, since another thread may be assigning the string.
    std::lock_guard guard(m_serialLock);
    return m_serialNumber;
}

void CVordelDiagnosticsApp::SetSerialNumber(const std::string& serialNumber) {
    std::lock_guard guard(m_serialLock);
    m_serialNumber = serialNumber;
}

}  // namespace ixtal
