/*
 * Runs a leak test on one pump head and keeps what the display shows of it. Start clears the old
 * results, sends the request and begins a wait, after which the test is marked as running. Step
 * then reads the progress and, once the test has ended, the result. The display and the listener
 * are guarded by m_lock, which is not held during transfers or while the listener runs.
 */
#include "IxtalDiagnostics/core/LeakTest.h"

#include <chrono>

#include "IxtalDiagnostics/core/CommandMailbox.h"
#include "IxtalDiagnostics/core/DiagPackets.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "Platform/text/Format.h"
#include "Platform/ui/UiTimer.h"

namespace ixtal {

namespace {

constexpr int kReceive = 0;
constexpr bool kLocking = true;
// Any state other than these two is taken as an end with results to read.
constexpr int kRunning = 0, kEndedWithoutResults = 2;
constexpr int kPassed = 1, kFailedWithMeasurements = 2, kFailed = 0;

void Show(LeakTestRow& row, std::string value) {
    row.value = std::move(value);
    row.shown = true;
}

// The final pressure belongs to the tested head and the maximum to the other one, so leftHead
// swaps both labels.
void ShowDecayRows(const LeakTestResultPacket& r, bool leftHead, LeakTestDisplay& d) {
    Show(d.decayRate, tolk::Format("%.1f psi/min", r.m_decayRate));
    d.finalPressure.label = leftHead ? "Left Final Pressure:" : "Right Final Pressure:";
    Show(d.finalPressure, tolk::Format("%.1f psi", r.m_finalPressure));
    d.otherMaxPressure.label = leftHead ? "Right Max Pressure:" : "Left Max Pressure:";
    Show(d.otherMaxPressure, tolk::Format("%.1f psi", r.m_otherMaxPressure));
}

void ShowLeakRows(const LeakTestResultPacket& r, LeakTestDisplay& d) {
    Show(d.leakRate, tolk::Format("%.2f uL/min", r.m_leakRate));
    Show(d.capacitance, tolk::Format("%.2f nL/psi", r.m_capacitance));
}

}  // namespace

void LeakTestDisplay::HideResults() {
    // Only the shown flags are cleared; the old values stay in the rows until Show overwrites
    // them.
    for (LeakTestRow* row : {&diagnosis, &compressVolume, &decayRate, &finalPressure,
                             &otherMaxPressure, &leakRate, &capacitance}) {
        row->shown = false;
    }
}

// Writes to d without locking, so the caller holds the lock that guards it. An unknown result code
// changes nothing.
void ShowLeakTestResult(const LeakTestResultPacket& r, bool leftHead, LeakTestDisplay& d) {
    const std::string volume =
        tolk::Format("%.3f mL (%.1f %% of stroke)", r.m_compressedVolume, r.m_compressedPercent);
    switch (r.m_result) {
        case kPassed:
            d.status = "Test passed";
            Show(d.diagnosis, "Test passed");
            Show(d.compressVolume, volume);
            ShowDecayRows(r, leftHead, d);
            ShowLeakRows(r, d);
            break;
        case kFailedWithMeasurements:
            d.status = "Test failed";
            Show(d.diagnosis, r.m_diagnosis);
            Show(d.compressVolume, volume);
            // After a failure the measurements count only as far as the test got: leak rows need
            // both flags, so decayValid 0 with leakValid 1 shows neither group. A pass shows both
            // without looking at the flags.
            if (r.m_decayValid != 0) {
                ShowDecayRows(r, leftHead, d);
                if (r.m_leakValid != 0) ShowLeakRows(r, d);
            }
            break;
        case kFailed:
            d.status = "Test failed";
            Show(d.diagnosis, r.m_diagnosis);
            break;
        default:
            break;
    }
}

LeakTest::LeakTest(CVordelDiagnosticsApp& app, CommandMailbox& mailbox)
    : m_app(app), m_mailbox(mailbox) {}

LeakTest::~LeakTest() = default;

void LeakTest::Start(float pressure, bool leftHead, bool pumpA) {
    // Kept for Step, which needs the head to label the results when the test ends.
    m_leftHead = leftHead;
    {
        std::lock_guard guard(m_lock);
        m_display.configurable = false;
        m_display.HideResults();
    }
    Changed();
    // Start(5000, false, true) sends the values 5000, 0 and 1: right head, pump A.
    SendManualControl(m_mailbox, ManualControlSelector::LeakTest, pressure, leftHead ? 1.0f : 0.0f,
                      pumpA ? 1.0f : 2.0f);
    if (!m_startWait) m_startWait = tolk::MakeUiTimer([this] { OnStartWaitEnded(); });
    m_startWait->Start(std::chrono::milliseconds(kStartWaitMs), true);
}

void LeakTest::OnStartWaitEnded() {
    // Set before m_testRunning, so that the test is not marked as running while an end state left
    // from the last one would still pass for its own.
    m_awaitingStart = true;
    m_testRunning = true;
}

void LeakTest::HideResults() {
    std::lock_guard guard(m_lock);
    m_display.HideResults();
}

void LeakTest::Done() {
    m_awaitingStart = false;
}

void LeakTest::Step() {
    LeakTestProgressPacket progress;
    if (m_app.Transfer(kReceive, IxtalCommand::GetLeakTestProgress, nullptr, &progress, kLocking) ==
        0) {
        // A failed read leaves the display and the flags as they were, so the next Step simply
        // tries again.
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_display.status = progress.m_status;
        m_display.leftHead = tolk::Format("%.1f psi", progress.m_leftPressure);
        m_display.rightHead = tolk::Format("%.1f psi", progress.m_rightPressure);
    }
    // With states 2, 0, 0, 1 the first is ignored as the last test's, the second clears the flag
    // and the fourth ends the test.
    if (m_awaitingStart) {
        // Until the pump reports the new test running, an end is the last one's.
        if (progress.m_state == kRunning) m_awaitingStart = false;
    } else if (progress.m_state != kRunning) {
        m_testRunning = false;
        m_awaitingStart = false;
        LeakTestResultPacket result;
        // The result is read before the lock is taken, as a transfer can wait long for the pump.
        // State 2 skips the read.
        const bool read = progress.m_state != kEndedWithoutResults &&
                          m_app.Transfer(kReceive, IxtalCommand::GetLeakTestResult, nullptr,
                                         &result, kLocking) != 0;
        std::lock_guard guard(m_lock);
        // Set even when no result was read, so that another test can be configured; the status
        // then stays the progress text.
        m_display.configurable = true;
        if (read) ShowLeakTestResult(result, m_leftHead, m_display);
    }
    Changed();
}

LeakTestDisplay LeakTest::Display() const {
    std::lock_guard guard(m_lock);
    return m_display;
}

void LeakTest::SetChangeListener(std::function<void()> listener) {
    std::lock_guard guard(m_lock);
    m_listener = std::move(listener);
}

void LeakTest::Changed() {
    std::function<void()> listener;
    {
        std::lock_guard guard(m_lock);
        // The listener is copied under the lock and called outside it, so it may call Display,
        // which takes the same lock.
        listener = m_listener;
    }
    if (listener) listener();
}

}  // namespace ixtal
