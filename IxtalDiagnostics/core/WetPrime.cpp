/*
 * Drives the wet prime dialog's controls from button presses, mailbox replies and a timer that
 * watches the pump's state. Commands go out through the mailbox, and their callbacks enable the
 * controls again. m_priming says whether a prime started from this dialog is on; the Prime button,
 * the timer and the end of the prime sequence consult it to decide what to enable.
 */
#include "IxtalDiagnostics/core/WetPrime.h"

#include <chrono>
#include <memory>

#include "IxtalDiagnostics/core/CommandMailbox.h"
#include "IxtalDiagnostics/core/DiagPackets.h"
#include "Platform/text/Format.h"
#include "Platform/ui/UiTimer.h"

namespace ixtal {

namespace {
constexpr int kIdle = 1, kError = 3, kPriming = 6;
}  // namespace

WetPrimeModel::WetPrimeModel(CommandMailbox& mailbox, std::function<int()> pumpState)
    : m_mailbox(mailbox), m_pumpState(std::move(pumpState)) {}

WetPrimeModel::~WetPrimeModel() = default;

void WetPrimeModel::SetListeners(
    std::function<void()> changed,
    std::function<void(const std::string&, const std::string&)> parametersRead) {
    m_changed = std::move(changed);
    m_parametersRead = std::move(parametersRead);
}

void WetPrimeModel::Open() {
    m_priming = false;
    m_primeSequence = false;
    m_solventChangePending = false;
    m_controls.primeText = "Prime";
    SetEnabled(true, true, false, false);
    auto reply = std::make_shared<PrimeParametersPacket>();
    // The callback holds the shared reply, so the packet lives until the callback has run.
    m_mailbox.ReceiveRequest(IxtalCommand::GetPrimeParameters, reply, [this, reply](bool failed) {
        // After a failure the typed fields stay as they are, but both buttons are enabled all the
        // same, so the dialog stays usable.
        if (!failed && m_parametersRead) {
            m_parametersRead(tolk::Format("%.1f", reply->m_flow),
                             tolk::Format("%.1f", reply->m_time));
        }
        m_controls.primeEnabled = true;
        m_controls.cancelEnabled = true;
        Changed();
    });
}

void WetPrimeModel::Close() {
    if (m_timer) m_timer->Stop();
}

void WetPrimeModel::SelectSolvent(int solvent, int pump) {
    SetEnabled(false, false, false, false);
    m_solventChangePending = true;
    SendManualControl(m_mailbox, ManualControlSelector::SolventValve, static_cast<float>(solvent),
                      static_cast<float>(pump), 0, [this](bool) {
                          m_solventChangePending = false;
                          SetEnabled(true, true, true, true);
                      });
}

void WetPrimeModel::OnPrime(float flow, float minutes) {
    // The pump primes on its own: not this dialog's to stop.
    if (m_pumpState() == kPriming && !m_priming) return;
    m_priming = !m_priming;
    if (m_priming) {
        m_controls.primeText = "Stop";
        SetEnabled(false, false, false, false);
        if (!m_timer) m_timer = tolk::MakeUiTimer([this] { OnTimer(); });
        m_timer->Start(std::chrono::milliseconds(kTimerMs), false);
    } else {
        m_controls.primeText = "Prime";
        // Prime stays off until RunPrimeSequence finishes, and Cancel keeps its state, because the
        // stop command is still on its way.
        SetEnabled(true, true, m_controls.cancelEnabled, false);
    }
    RunPrimeSequence(flow, minutes);
}

void WetPrimeModel::RunPrimeSequence(float flow, float minutes) {
    m_primeSequence = true;
    // The second command is queued from the first one's callback, so flow and time go out before
    // it. The same selector starts and stops, so stopping runs this sequence too.
    SendManualControl(m_mailbox, ManualControlSelector::PrimeFlowTime, flow, minutes, 0,
                      [this](bool) {
                          SendManualControl(m_mailbox, ManualControlSelector::PrimeStartStop, 0, 0,
                                            0, [this](bool) {
                                                m_primeSequence = false;
                                                if (!m_priming) m_controls.cancelEnabled = true;
                                                m_controls.primeEnabled = true;
                                                Changed();
                                            });
                      });
}

void WetPrimeModel::OnTimer() {
    const int state = m_pumpState();
    // A prime ends by itself once the pump is idle or in error; after a stop by the button
    // m_priming is false and a tick does nothing.
    if (!m_priming || (state != kIdle && state != kError)) return;
    m_priming = false;
    m_controls.primeText = "Prime";
    // Prime keeps its state, since the sequence may still be running and enables the button at its
    // end.
    SetEnabled(true, true, true, m_controls.primeEnabled);
    m_timer->Stop();
}

void WetPrimeModel::SetEnabled(bool edits, bool radios, bool cancel, bool prime) {
    m_controls.editsEnabled = edits;
    m_controls.radiosEnabled = radios;
    m_controls.cancelEnabled = cancel;
    m_controls.primeEnabled = prime;
    Changed();
}

void WetPrimeModel::Changed() {
    if (m_changed) m_changed();
}

}  // namespace ixtal
