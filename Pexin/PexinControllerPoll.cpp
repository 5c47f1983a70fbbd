// The status poll of the Pexin server: identification, error word, run
// state, pumps and flows, the module's pressure limits, outputs and
// switches, and the shutdown that follows a shutdown condition.
#include "Pexin/PexinController.h"
#include "Pexin/ServerState.h"
#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/PexinReplies.h"

namespace {

constexpr int kErrorReadEvery = 3;  // the error word is read on the poll after this many
constexpr int kErrorsBeforeReport = 3;
constexpr int kMissingBeforeReport = 3;
constexpr int kLowPressurePolls = 15;  // the 17th poll in a row shuts down
constexpr int kStatusFault = 71;
constexpr int kHighPressure = 72;
constexpr int kLowPressure = 73;
constexpr int kStopIntLine = 75;
constexpr int kConfigurationFault = 77;
constexpr int kReplyCapacity = 1999;  // a 2000-byte buffer with its NUL

}  // namespace

// Runs the steps in a fixed order, because CheckPressure judges the pressure and flows that
// PollPumps has just stored in `status`. The steps only ever raise `shutdown`, so several
// conditions in one poll still lead to a single shutdown sequence.
bool PexinController::Poll(PumpLuskStatus* status, PumpLuskTriggerType trigger) {
    *status = PumpLuskStatus{};
    if (!IdentificationCheck()) return false;
    PollErrorWord();
    status->state = RunState(trigger);
    bool shutdown = false;
    PollPumps(status, &shutdown);
    CheckPressure(*status, &shutdown);
    PollOutputs(status, &shutdown);
    if (shutdown) {
        // The steps have added the texts that name the cause by now, so this one follows them in
        // the buffer.
        SharedServerState()->errors.AddError("Pump has been shut down.");
        Send(pexin::kSaAllPumps, "PN");
        Send(pexin::kSaRun, "E");
        Send(pexin::kSaRun, "X,0");
    }
    return true;
}

void PexinController::PollErrorWord() {
    // Polls 1 to 3 return here and the 4th reads the error word. The counter goes back to 0 only
    // when GetTrovError returns non-zero; until then it stays above 3 and the following polls read
    // again.
    if (++m_trov.pollCounter <= kErrorReadEvery) return;
    int code = 0;
    if (GetTrovError(&code) != 0) {
        m_trov.pollCounter = 0;
        m_trov.consecutiveErrors = 0;
        return;
    }
    // Every counting read past the third is reported; the pumps keep running.
    if (m_trov.CountConsecutiveError() > kErrorsBeforeReport) AddShutdownText(kStatusFault);
}

// Combines the module's "V" reply with the shared run flags: the reply alone tells running and
// complete, while waiting for a trigger is worked out from the flags, the armed value and the
// trigger kind.
PumpLuskStates PexinController::RunState(PumpLuskTriggerType trigger) {
    const std::string reply = Ask(pexin::kSaRun, "V", 0, kReplyCapacity);
    PumpLuskStates state = PumpLusk_Idle;
    {
        SharedServerState shared;
        switch (pexin::RunState(reply)) {
            case pexin::kRunning:
                state = PumpLusk_Running;
                shared->runningSeen = true;
                break;
            case pexin::kGradientComplete:
                state = PumpLusk_GradientComplete;
                // A completed gradient implies a run, even if no poll caught it running. With both
                // flags set, a later idle reply is reported as idle although the armed value is
                // still non-zero.
                shared->runningSeen = shared->completeSeen = true;
                break;
            default:
                // Armed for a contact closure and not yet seen running.
                if (trigger == PumpLuskContactClose && !shared->runningSeen &&
                    !shared->completeSeen && shared->armed != 0) {
                    state = PumpLusk_WaitingForTrigger;
                }
                break;
        }
    }
    // Uses the status word of the "V" reply already at hand, so the extra query is sent only when
    // the gate is 0 and the message bit is set.
    if (m_trov.autosamplerGate == 0 &&
        (pexin::StatusWord(reply) & pexin::kAutosamplerMessage) != 0) {
        Ask(pexin::kSaAutosampler, "WR", 0, kReplyCapacity);  // read and discarded
    }
    return state;
}

void PexinController::PollPumps(PumpLuskStatus* status, bool* shutdown) {
    float pressure[pexin::kPumps] = {};
    float sum = 0;
    int summed = 0;
    for (int pump = 0; m_trov.pumpsConfigured && pump < pexin::kPumps; ++pump) {
        const int secondary = pexin::PumpSecondary(pump);
        const std::string reply = Ask(secondary, "PV", 0, kReplyCapacity);
        if (pexin::PumpPresent(reply)) {
            m_trov.present[pump] = 1;
            m_pumpMissing = 0;
            pressure[pump] =
                static_cast<float>(pexin::PressurePsi(Ask(secondary, "PP", 0, kReplyCapacity)));
            // Only pumps 0 and 1 enter the system pressure; pump 2 is reported separately as the
            // auxiliary pressure.
            if (pump < 2) {
                sum += pressure[pump];
                ++summed;
            }
            continue;
        }
        // A pump that was never present is passed over without being counted. The count is shared:
        // if all three fall silent from a count of 0, the first poll brings it to 3 and the second
        // reports each pump in turn (4, 5, 6). Clearing the flag keeps a pump from being reported
        // again until it has answered once more.
        if (m_trov.present[pump] && ++m_pumpMissing > kMissingBeforeReport) {
            m_trov.present[pump] = 0;
            AddShutdownText(kConfigurationFault);
            SharedServerState()->errors.AddErrorPrintf("Pump %d no longer present %s.", pump,
                                                       reply.c_str());
            *shutdown = true;
        }
    }
    // The mean covers only the pumps that answered: 1000 and 1200 give 1100, while 1000 alone
    // stays 1000. With none the sum is 0, and the test avoids 0 / 0, whose NaN would fail both
    // limit comparisons in CheckPressure.
    status->systemPressurePsi = summed > 0 ? sum / static_cast<float>(summed) : sum;
    status->auxPressurePsi = pressure[2];

    const auto counts = pexin::ReadFlowCounts(Ask(pexin::kSaAllPumps, "PU", 0, kReplyCapacity));
    float flow[pexin::kPumps] = {};
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        // A pump not marked present keeps flow 0, whatever count the reply holds for it.
        if (m_trov.present[pump]) {
            flow[pump] = static_cast<float>(counts[pump] / pexin::kCountsPerMlMin);
        }
    }
    const float total = flow[0] + flow[1];
    status->systemFlowRateMlMin = total;
    status->percentA = total > 0 ? flow[0] / total : 0;
    status->percentB = total > 0 ? flow[1] / total : 0;
    status->auxFlowRateUlMin = flow[2];
}

void PexinController::CheckPressure(const PumpLuskStatus& status, bool* shutdown) {
    const float pressure = status.systemPressurePsi;
    const float high = m_trov.highLimit[0];
    // Low pressure matters only while something flows, so a module at rest is not shut down for
    // it.
    const bool flowing = status.systemFlowRateMlMin > 0 || status.auxFlowRateUlMin > 0;
    int code = 0;
    // A high limit of 0 or below switches this test off. Pressure exactly at the limit still
    // passes.
    if (high > 0 && pressure > high) {
        code = kHighPressure;
    } else if (pressure < m_trov.lowLimit[0] && flowing) {
        // The old value is compared before the increment: polls 1 to 16 see 0 to 15 and return,
        // and the 17th sees 16 and goes on to the shutdown.
        if (m_trov.lowPressureCount++ <= kLowPressurePolls) return;
        m_trov.lowPressureCount = 0;
        code = kLowPressure;
    } else {
        // A poll within the limits, or a low one without flow, ends the episode: the next
        // violation may report again and low polls count from 0.
        m_trov.shutdownReported = 0;
        m_trov.lowPressureCount = 0;
        return;
    }
    // Reported once until the condition clears.
    if (m_trov.shutdownReported) return;
    // One flag serves both codes, so going from high to low pressure without a normal poll in
    // between adds no second text and no second shutdown.
    m_trov.shutdownReported = 1;
    AddShutdownText(code);
    *shutdown = true;
}

void PexinController::PollOutputs(PumpLuskStatus* status, bool* shutdown) {
    const uint8_t bits = pexin::OutputBits(Ask(pexin::kSaEvents, "GR", 0, kReplyCapacity));
    // Unlike the pressure check, this has no once-only flag: each poll that finds the bit set adds
    // both texts and asks for the shutdown.
    if (bits & pexin::kStopIntLine) {
        AddShutdownText(kStopIntLine);
        SharedServerState()->errors.AddError("STOP INT event is set.");
        *shutdown = true;
    }
    status->switch1 = (bits & pexin::kSwitch1) ? 1 : 0;
    status->switch2 = (bits & pexin::kSwitch2) ? 1 : 0;
    // The order ties each field to its bit: event1 takes kOutputBits[0], event4 takes
    // kOutputBits[3].
    int32_t* outputs[] = {&status->event1, &status->event2, &status->event3, &status->event4};
    for (int output = 0; output < 4; ++output) {
        *outputs[output] = (bits & pexin::kOutputBits[output]) ? 1 : 0;
    }
}
