// The pump's leak test as the Leak Test dialog runs it, apart from its
// widgets. Start queues ManualControl LeakTest (pressure; head 1 left,
// 0 right; pump 1 A, 2 B) and, 2 s later on a UI timer (the window thread
// stays free), marks the test running and waiting for its start. From then
// the status poller calls Step once a cycle on its own thread: it reads the
// progress (GetLeakTestProgress) and shows it; while waiting for the start,
// an ended state is the previous test's and is ignored until the pump
// reports 0 (running); after that any other state ends the test, and unless
// it is 2 the result is read (GetLeakTestResult) and shown.
//
// A failed progress read changes nothing; the next cycle tries again.
// Closing the dialog does not stop the pump's test: the poller follows it
// until the pump reports its end. What is shown (LeakTestDisplay) is kept
// under a lock and handed to the listener after every change, on the
// thread that changed it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tolk {
class UiTimer;
}

namespace ixtal {

class CVordelDiagnosticsApp;
class CommandMailbox;
class LeakTestResultPacket;

// One row of the results: label, value and whether it is shown.
struct LeakTestRow {
    std::string label;
    std::string value;
    bool shown = false;
};

// What the Leak Test dialog shows.
struct LeakTestDisplay {
    std::string status;
    std::string leftHead;
    std::string rightHead;
    LeakTestRow diagnosis{"Diagnosis:"};
    LeakTestRow compressVolume{"Compress Volume:"};
    LeakTestRow decayRate{"Decay Rate:"};
    LeakTestRow finalPressure{"x Final Pressure:"};
    LeakTestRow otherMaxPressure{"Other x Max Pressure:"};
    LeakTestRow leakRate{"Leak Rate:"};
    LeakTestRow capacitance{"Fluidic Capacitance:"};
    // The pump and head choices, the pressure, Start and Done.
    bool configurable = true;

    void HideResults();
};

// Shows a read result: `leftHead` tells which head was tested.
void ShowLeakTestResult(const LeakTestResultPacket& result, bool leftHead,
                        LeakTestDisplay& display);

class LeakTest {
public:
    static constexpr int kStartWaitMs = 2000;

    LeakTest(CVordelDiagnosticsApp& app, CommandMailbox& mailbox);
    ~LeakTest();
    LeakTest(const LeakTest&) = delete;
    LeakTest& operator=(const LeakTest&) = delete;

    // Window thread: starts a test at `pressure` psi on one head of one pump.
    void Start(float pressure, bool leftHead, bool pumpA);
    // Window thread: the dialog opens with the result rows hidden.
    void HideResults();
    // Window thread: the Done button.
    void Done();
    // Window thread (UI timer): the 2 s after Start have passed.
    void OnStartWaitEnded();

    // Whether the poller is to call Step.
    bool TestRunning() const { return m_testRunning; }
    bool AwaitingStart() const { return m_awaitingStart; }
    // Poller thread: one step of a running test.
    void Step();

    LeakTestDisplay Display() const;
    void SetChangeListener(std::function<void()> listener);

private:
    void Changed();

    CVordelDiagnosticsApp& m_app;
    CommandMailbox& m_mailbox;
    std::atomic<bool> m_testRunning{false};
    std::atomic<bool> m_awaitingStart{false};
    std::atomic<bool> m_leftHead{true};
    std::unique_ptr<tolk::UiTimer> m_startWait;
    mutable std::mutex m_lock;
    LeakTestDisplay m_display;
    std::function<void()> m_listener;
};

}  // namespace ixtal
