// The application state of the Ixtal diagnostics program, apart from its
// windows: the configured pumps and their mutexes, the one Remote to the
// selected pump, and Transfer, the only way the program talks to a pump.
//
// Threads: InitApplication runs on the main thread before any other. After
// it the Remote and the current mutex belong to the status poller's thread
// (StatusPoller.h), which makes every transfer; the window thread changes
// only the current pump, the polling switch and the exit request, which are
// atomic, and reads the counters for display.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "IxtalDiagnostics/core/DiagPacket.h"
#include "IxtalDiagnostics/core/PumpConfiguration.h"
#include "IxtalDiagnostics/core/PumpMutex.h"
#include "TolkRemote/Remote.h"

namespace ixtal {

class CVordelDiagnosticsApp {
public:
    // The pause between a packet request and the reading of its reply.
    static constexpr unsigned kReplyDelayMs = 500;
    // The pause after start-up took the selected pump's mutex.
    static constexpr unsigned kStartDelayMs = 1000;

    CVordelDiagnosticsApp();
    ~CVordelDiagnosticsApp();
    CVordelDiagnosticsApp(const CVordelDiagnosticsApp&) = delete;
    CVordelDiagnosticsApp& operator=(const CVordelDiagnosticsApp&) = delete;

    // Reads the configured pumps (PumpConfiguration.h); a usable pump with an
    // address is present and gets its mutex. Selects the pump that
    // `commandLine` asks for ("Vordel1" to "Vordel4") and, under that pump's
    // mutex and after a second, addresses the Remote to it ("Failed to open
    // Ethernet connection!!!" when that fails). False, after the message "No
    // Ixtal pumps configured!", when no pump is usable: the program ends.
    bool InitApplication(const std::string& commandLine);

    // One exchange with the current pump. Direction 1 sends `command`: with
    // a request and no reply Remote::SendData, with both or only a reply
    // SendAndReceiveData, with neither SendCommand. Direction 0 reads the
    // reply with ReceiveData, only while polling is enabled (otherwise
    // nothing goes out). Packets wait kReplyDelayMs for their reply. With
    // `lock` the current pump's mutex is held around the exchange; without,
    // the caller holds it. The Remote's result (the reply's byte count), 0
    // on failure, for anything thrown and for any other direction.
    int Transfer(int direction, int command, DiagPacket* request, DiagPacket* reply, bool lock);
    // The error code of the reply of the last failed transfer, 0 when there
    // was none; reset to 0 by the call.
    int GetLastErrorCode();

    // Pump n (1 to 4).
    const PumpConfiguration& Pump(int n) const { return m_pumps.at(n - 1); }
    bool PumpPresent(int n) const { return n >= 1 && n <= kPumpCount && m_present[n - 1]; }
    bool AnyPumpPresent() const;
    CNamedMutex* PumpMutex(int n) { return PumpPresent(n) ? &m_mutexes[n - 1] : nullptr; }

    // The selected pump, 0 for none. The window thread switches it; the
    // poller then re-addresses the Remote and makes that pump's mutex the
    // current one.
    int CurrentPump() const { return m_currentPump; }
    void SetCurrentPump(int n) { m_currentPump = n; }
    // The mutex of the pump whose address the Remote holds.
    CNamedMutex* CurrentMutex() const { return m_currentMutex; }
    void SetCurrentMutex(CNamedMutex* mutex) { m_currentMutex = mutex; }
    // Takes the current mutex, waiting without limit until the program ends.
    bool LockCurrent();
    void UnlockCurrent();
    // The poller's thread only, after start-up.
    Remote& GetRemote() { return m_remote; }

    bool PollingEnabled() const { return m_pollingEnabled; }
    void SetPollingEnabled(bool enabled) { m_pollingEnabled = enabled; }
    void RequestExit() { m_exitRequested = true; }
    bool ExitRequested() const { return m_exitRequested; }

    // Transfers waiting for the mutex, and the one under way (0 or 1).
    int WaitingTransfers() const { return m_waiting; }
    int ActiveTransfers() const { return m_active; }
    bool TransferBusy() const { return m_transferBusy; }

    // The serial number of the last system-information read.
    std::string SerialNumber() const;
    void SetSerialNumber(const std::string& serialNumber);

private:
    // Waits for `mutex` (none: false) until the program ends.
    bool Lock(CNamedMutex* mutex);
    // The Remote call for the direction and packets; none when nothing may
    // go out.
    std::optional<int> Exchange(int direction, int command, DiagPacket* request, DiagPacket* reply);
    // "Ethernet communication failure!" once when exchanges stop getting
    // replies, again only after one got a reply.
    void NoteReply(bool replied);

    PumpTable m_pumps;
    std::array<bool, kPumpCount> m_present{};
    std::array<CNamedMutex, kPumpCount> m_mutexes;
    Remote m_remote;
    std::atomic<int> m_currentPump{0};
    std::atomic<CNamedMutex*> m_currentMutex{nullptr};
    std::atomic<bool> m_pollingEnabled{true};
    std::atomic<bool> m_exitRequested{false};
    std::atomic<int> m_waiting{0};
    std::atomic<int> m_active{0};
    std::atomic<bool> m_transferBusy{false};
    int m_lastErrorCode = 0;
    bool m_replyMissing = false;
    mutable std::mutex m_serialLock;
    std::string m_serialNumber;
};

}  // namespace ixtal
