// The status poller of the Ixtal diagnostics program: the thread behind the
// status view that reads the selected pump's status about once a second and
// serves the command mailbox (CommandMailbox.h). It does I/O only: it keeps
// the texts the view shows (StatusFields) and tells the view that they
// changed; widgets are changed by the view on the window thread.
//
// One cycle (PollOnce): after a pump switch or a changed serial number, a
// full refresh reads the system information, the status and the details;
// otherwise, with no request queued, the status, and the details while they
// are shown. These reads hold the current pump's mutex for the whole cycle
// step. Then a queued request is served (Transfer with locking), a running
// leak test takes its step, and a switch of the current pump re-addresses
// the Remote. A failed read leaves
// the shown values as they were; a reply's error code that has a text is
// shown as a message (posted, never waited for).
//
// The thread waits for its next cycle on the suite's clock, beats its
// heartbeat for the watchdog once a cycle, ends once the program's exit is
// requested (or Stop is called) and is joined by Stop.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "IxtalDiagnostics/core/DiagPackets.h"

namespace ixtal {

class CVordelDiagnosticsApp;
class CommandMailbox;
class LeakTest;

// What form 101 shows, as texts.
struct StatusFields {
    std::string serialNumber;  // "ERROR" after a failed read
    std::string state;
    std::string remoteAlarms;
    std::string ventValve;
    std::string runTime;
    std::string compositionA;
    std::string compositionB;
    std::string flow;
    std::string pressure;
    std::string solventA;
    std::string solventB;
    std::array<std::string, 4> switches;
    std::array<std::string, 4> inputs;
    std::array<std::string, 2> buttons;
    std::string chartA;
    std::string chartB;
    std::string pumpALeft;
    std::string pumpARight;
    std::string pumpBLeft;
    std::string pumpBRight;
    std::string rippleA;
    std::string rippleB;
    // The mutex of the transfers, and the status line: the current mutex's
    // name, or "Inter-mutex error!!!".
    std::string lockName;
    std::string statusLine;
};

class StatusPoller {
public:
    static constexpr int kCycleMs = 1000;

    // The connection holds the app's current pump.
    StatusPoller(CVordelDiagnosticsApp& app, CommandMailbox& mailbox);
    // Stops and joins the thread.
    ~StatusPoller();
    StatusPoller(const StatusPoller&) = delete;
    StatusPoller& operator=(const StatusPoller&) = delete;

    void Start();
    void Stop();
    bool Started() const { return m_thread.joinable(); }

    // One cycle, as the thread runs it.
    void PollOnce();

    // Whether the thread beat since the last call.
    bool TakeHeartbeat() { return m_heartbeat.exchange(0) != 0; }

    bool DetailsShown() const { return m_detailsShown; }
    void SetDetailsShown(bool shown) { m_detailsShown = shown; }
    // The next cycle reads system information, status and details.
    void RefreshAll() { m_refreshAll = true; }

    StatusFields Fields() const;
    PumpStatus Status() const;
    PumpDetail Detail() const;
    // The leak test whose step each cycle runs while a test runs (none:
    // no leak test); set before Start.
    void SetLeakTest(LeakTest* test) { m_leakTest = test; }
    // Called on the poller's thread after the fields changed.
    void SetChangeListener(std::function<void()> listener);

private:
    void Run();
    void ReadSystemInfo();
    void ReadStatus();
    void ReadDetail();
    // A read under the cycle's hold of the mutex; a failure shows its known
    // error.
    bool Read(int command, DiagPacket& reply);
    void ServeMailbox();
    void FollowCurrentPump();
    // Shows the text of the last failed transfer's error code, when the
    // code has one.
    void ShowKnownError();
    void Changed();

    CVordelDiagnosticsApp& m_app;
    CommandMailbox& m_mailbox;
    LeakTest* m_leakTest = nullptr;
    int m_lastPump;
    std::atomic<bool> m_refreshAll{true};
    std::atomic<bool> m_detailsShown{false};
    std::atomic<int> m_heartbeat{0};

    mutable std::mutex m_fieldsLock;
    StatusFields m_fields;
    PumpStatus m_status;
    PumpDetail m_detail;
    std::function<void()> m_listener;

    std::mutex m_threadLock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace ixtal
